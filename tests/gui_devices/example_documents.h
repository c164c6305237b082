// Small device files for the frame tests.
#pragma once

// The format's own example, plus a chip with two calibration bytes missing
// and one under a type name that is not a chip class.
inline const char* const kExampleDevices = R"(<?xml version="1.0" encoding="UTF-8"?>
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
      </IC>
    </type>
    <type name="S51">
      <IC name="DEMO51" ID="654321" FlashSize="4096" FlashPageSize="64" EEPROMSize="0"
          EEPROMPageSize="0"/>
    </type>
  </class>
  <class>
    <type name="TINY">
      <IC name="HALFCAL" ID="1E9007" FlashSize="1024" FlashPageSize="32" EEPROMSize="64"
          EEPROMPageSize="4" FUSEL="A7|A6|A5|A4|A3|A2|A1|A0" FUSEH="NA|NA|NA|B4|B3|B2|B1|B0"
          FUSEEXT="NA|NA|NA|NA|NA|NA|NA|NA" FUSEDefault="6AFFFF" FUSEEnableMask="FF1F00"
          ClockCali="1M|NA|4M|NA"/>
    </type>
    <type name="tiny">
      <IC name="LOWERCASE" ID="1E9108" FlashSize="2048" FlashPageSize="32" EEPROMSize="128"
          EEPROMPageSize="4" FUSEL="A7|A6|A5|A4|A3|A2|A1|A0" FUSEDefault="62DFFF"
          FUSEEnableMask="FFFF01" ClockCali="8M|6.4M|NA|NA"/>
    </type>
  </class>
</devices>
)";
