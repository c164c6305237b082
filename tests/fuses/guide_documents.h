// Device files for the fuse editor tests: the format's own example (DEMO8),
// a chip with fields of every width, a lock field, a hidden field and two
// SUT tables that share an option text, and one with fields outside the
// format.
#pragma once

inline const char* const kGuideDevices = R"(<?xml version="1.0" encoding="UTF-8"?>
<devices>
  <class>
    <type name="MEGA">
      <IC name="DEMO8" ID="123456" FlashSize="8192" FlashPageSize="64" EEPROMSize="512"
          EEPROMPageSize="4" FUSEL="L7|L6|L5|L4|L3|L2|L1|L0" FUSEH="H7|H6|H5|H4|H3|H2|H1|H0"
          FUSEEXT="NA|NA|NA|NA|NA|NA|NA|NA" FUSEDefault="E1D9FF" FUSEEnableMask="FFFF00"
          ClockCali="1M|2M|4M|8M">
        <FUSE name="CKSEL" fuse="FUSEL" mask="0F" DefaultValue="0001" Enable="TRUE">
          <VALUE value="0001" Tips="option A"/>
          <VALUE value="0010" Tips="option B"/>
        </FUSE>
        <FUSE name="SUT" fuse="FUSEL" mask="30" DefaultValue="10" Enable="TRUE" CKSEL="0001,0010">
          <VALUE value="00" Tips="first 00"/>
          <VALUE value="01" Tips="first 01"/>
          <VALUE value="10" Tips="first 10"/>
          <VALUE value="11" Tips="first 11"/>
        </FUSE>
        <FUSE name="SUT" fuse="FUSEL" mask="30" DefaultValue="10" Enable="TRUE" CKSEL="0011,0100">
          <VALUE value="00" Tips="second 00"/>
          <VALUE value="01" Tips="second 01"/>
          <VALUE value="10" Tips="second 10"/>
          <VALUE value="11" Tips="second 11"/>
        </FUSE>
      </IC>
      <IC name="FIELDS" ID="1E0001" FlashSize="4096" FlashPageSize="64" EEPROMSize="256"
          EEPROMPageSize="4" FUSEL="BODLEVEL|BODEN|SUT1|SUT0|CKSEL3|CKSEL2|CKSEL1|CKSEL0"
          FUSEH="RSTDISBL|WDTON|SPIEN|W4|W3|BOOTSZ1|BOOTSZ0|BOOTRST"
          FUSEEXT="NA|NA|NA|NA|NA|BOD2|BOD1|BOD0" FUSEDefault="E1D9FF" FUSEEnableMask="FFFF07"
          ClockCali="8M|NA|NA|NA">
        <FUSE name="CKSEL" fuse="fusel" mask="0F" DefaultValue="0001" Enable="TRUE">
          <VALUE value="0001" Tips="内部 1 MHz"/>
          <VALUE value="0011" Tips="内部 4 MHz"/>
          <VALUE value="0101" Tips="外部晶体"/>
          <VALUE value="1111" Tips="保留"/>
        </FUSE>
        <FUSE name="SUT" fuse="FUSEL" mask="30" DefaultValue="10" Enable="TRUE" CKSEL="0001 0011">
          <VALUE value="00" Tips="快速"/>
          <VALUE value="01" Tips="慢速"/>
          <VALUE value="10" Tips="很慢"/>
          <VALUE value="11" Tips="保留"/>
        </FUSE>
        <FUSE name="SUT" fuse="FUSEL" mask="30" DefaultValue="10" Enable="TRUE" CKSEL="0101">
          <VALUE value="00" Tips="中速"/>
          <VALUE value="01" Tips="快速"/>
          <VALUE value="10" Tips="最慢"/>
          <VALUE value="11" Tips="保留"/>
        </FUSE>
        <FUSE name="BOOTRST" fuse="FUSEH" mask="01" DefaultValue="1" Enable="TRUE">
          <VALUE value="0" Tips="已编程（0）"/>
          <VALUE value="1" Tips="未编程（1）"/>
        </FUSE>
        <FUSE name="BOOTSZ" fuse="FUSEH" mask="06" DefaultValue="00" Enable="TRUE">
          <VALUE value="00" Tips="1024 字"/>
          <VALUE value="01" Tips="512 字"/>
          <VALUE value="10" Tips="256 字"/>
          <VALUE value="11" Tips="128 字"/>
        </FUSE>
        <FUSE name="SPIEN" fuse="FUSEH" mask="20" DefaultValue="0" Enable="FALSE">
          <VALUE value="0" Tips="已编程（0）"/>
          <VALUE value="1" Tips="未编程（1）"/>
        </FUSE>
        <FUSE name="WIDTH2" fuse="FUSEH" mask="18" DefaultValue="11" Enable="TRUE">
          <VALUE value="10" Tips="二"/>
          <VALUE value="11" Tips="三"/>
        </FUSE>
        <FUSE name="BODLEVEL" fuse="FuseExt" mask="07" DefaultValue="111" Enable="TRUE">
          <VALUE value="000" Tips="保留"/>
          <VALUE value="001" Tips="保留"/>
          <VALUE value="100" Tips="4.3 V"/>
          <VALUE value="101" Tips="2.7 V"/>
          <VALUE value="111" Tips="关闭"/>
        </FUSE>
        <FUSE name="LB" fuse="FUSELOCK" mask="03" DefaultValue="11" Enable="TRUE">
          <VALUE value="00" Tips="禁止编程和校验"/>
          <VALUE value="01" Tips="保留"/>
          <VALUE value="10" Tips="禁止编程"/>
          <VALUE value="11" Tips="无锁定"/>
        </FUSE>
      </IC>
      <IC name="ODDMASKS" ID="1E0002" FlashSize="1024" FlashPageSize="32" EEPROMSize="64"
          EEPROMPageSize="4" FUSEL="L7|L6|L5|L4|L3|L2|L1|L0" FUSEH="H7|H6|H5|H4|H3|H2|H1|H0"
          FUSEEXT="NA|NA|NA|NA|NA|NA|NA|NA" FUSEDefault="FFFFFF" FUSEEnableMask="FFFF00"
          ClockCali="1M|NA|NA|NA">
        <FUSE name="ZERO" fuse="FUSEL" mask="00" DefaultValue="0000" Enable="TRUE">
          <VALUE value="0000" Tips="零"/>
          <VALUE value="1111" Tips="全一"/>
        </FUSE>
        <FUSE name="WIDE" fuse="FUSEL" mask="3F" DefaultValue="111111" Enable="TRUE">
          <VALUE value="000000" Tips="宽零"/>
          <VALUE value="111111" Tips="宽一"/>
          <VALUE value="1111" Tips="宽四位"/>
        </FUSE>
        <FUSE name="GAP" fuse="FUSEH" mask="05" DefaultValue="11" Enable="TRUE">
          <VALUE value="00" Tips="间隔零"/>
          <VALUE value="11" Tips="间隔一"/>
          <VALUE value="0101" Tips="间隔四位"/>
        </FUSE>
        <FUSE name="NOBYTE" fuse="FUSEX" mask="01" DefaultValue="1" Enable="TRUE">
          <VALUE value="0" Tips="无字节零"/>
          <VALUE value="1" Tips="无字节一"/>
        </FUSE>
        <FUSE name="BADVALUE" fuse="FUSEH" mask="30" DefaultValue="11" Enable="TRUE">
          <VALUE value="2" Tips="非二进制"/>
          <VALUE value="111" Tips="太长"/>
          <VALUE value="" Tips="空值"/>
          <VALUE value="00" Tips="正常零"/>
        </FUSE>
      </IC>
    </type>
    <type name="S51">
      <IC name="DEMO51" ID="654321" FlashSize="4096" FlashPageSize="64" EEPROMSize="0"
          EEPROMPageSize="0"/>
    </type>
  </class>
</devices>
)";
