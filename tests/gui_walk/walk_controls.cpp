// The walker on the controls beside the run: the device search field, the
// save menu of the memory views, the calibration box, and the window's own
// 100 ms timer running for a while.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "frame/control_ids.h"
#include "memory/transfer_monitor.h"
#include "tests/gui_walk/walk_fixture.h"
#include "tests/gui_walk/walk_view.h"

namespace {

// Takes both letter cases and gives -1 for any other character, which the two decoders below turn
// into a rejected text.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The bytes an Intel HEX text puts in a memory of `size` bytes (0xFF
// elsewhere), or empty when a line is not a well-formed record.
walk::Bytes DecodeHex(const std::string& text, size_t size) {
    walk::Bytes out(size, 0xFF);
    // The base set by the latest type 2 or type 4 record; it stays in force for the data records
    // after it until another one replaces it.
    uint32_t base = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // On a last line without a newline this moves past the end of the text, which ends the
        // loop.
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // The shortest record is a colon and five bytes (count, two address bytes, type,
        // checksum), 11 characters. A colon plus digit pairs has an odd length, so an even one
        // means half a byte.
        if (line[0] != ':' || line.size() < 11 || line.size() % 2 == 0) return {};
        std::vector<uint8_t> b;
        for (size_t i = 1; i + 1 < line.size(); i += 2) {
            const int hi = HexValue(line[i]), lo = HexValue(line[i + 1]);
            if (hi < 0 || lo < 0) return {};
            b.push_back(static_cast<uint8_t>(hi * 16 + lo));
        }
        uint8_t sum = 0;
        for (uint8_t v : b) sum = static_cast<uint8_t>(sum + v);
        // The bytes of a record, checksum included, add up to 0 modulo 256, and the count leaves
        // out five of them. For ":00000001FF" the sum is 0x01 + 0xFF = 0x100, and 0 + 5 matches
        // the five bytes read.
        if (sum != 0 || b[0] + 5u != b.size()) return {};
        const uint32_t address = static_cast<uint32_t>(b[1] << 8 | b[2]);
        switch (b[3]) {
            case 0:
                for (size_t k = 0; k < b[0]; ++k) {
                    const uint32_t a = base + address + static_cast<uint32_t>(k);
                    // One byte beyond the memory rejects the whole text, not just its record.
                    if (a >= size) return {};
                    out[a] = b[4 + k];
                }
                break;
            case 1:
                // What follows the end record is not looked at. A text without one is still
                // accepted, through the return after the loop.
                return out;
            case 2:
                // A segment counts in units of 16 bytes: data 10 00 gives 0x1000 << 4 = 0x10000.
                base = static_cast<uint32_t>((b[4] << 8 | b[5]) << 4);
                break;
            case 4:
                // Here the two bytes are the upper half of a 32-bit address: data 00 01 gives
                // 0x10000.
                base = static_cast<uint32_t>((b[4] << 8 | b[5]) << 16);
                break;
            default:
                break;
        }
    }
    return out;
}

// The bytes the data records (S1, S2, S3) of an S-record text put in a
// memory of `size` bytes (0xFF elsewhere), or empty when a line is not a
// well-formed record or data lies beyond the memory.
walk::Bytes DecodeSrec(const std::string& text, size_t size) {
    walk::Bytes out(size, 0xFF);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // The 'S' and the type digit take two characters and the rest are digit pairs, so the
        // length of a whole record is even.
        if (line.size() < 4 || line[0] != 'S' || line.size() % 2 != 0) return {};
        std::vector<uint8_t> b;
        for (size_t i = 2; i + 1 < line.size(); i += 2) {
            const int hi = HexValue(line[i]), lo = HexValue(line[i + 1]);
            if (hi < 0 || lo < 0) return {};
            b.push_back(static_cast<uint8_t>(hi * 16 + lo));
        }
        unsigned sum = 0;
        for (uint8_t v : b) sum += v;
        // Unlike Intel HEX, the sum with the checksum ends in 0xFF, and the count covers
        // everything after itself. For "S9030000FC", 03 + 00 + 00 + FC = FF, and 3 + 1 matches the
        // four bytes.
        if ((sum & 0xFF) != 0xFF || b[0] + 1u != b.size()) return {};
        const char type = line[1];
        // The other record types place no data, but they are skipped only after their count and
        // checksum have been checked.
        if (type < '1' || type > '3') continue;
        // S1 has a 2-byte address, S2 a 3-byte and S3 a 4-byte one.
        const size_t addressBytes = static_cast<size_t>(type - '1') + 2;
        if (b.size() < addressBytes + 2) return {};
        uint32_t address = 0;
        for (size_t i = 0; i < addressBytes; ++i) address = address << 8 | b[1 + i];
        // Stops one byte early, because the last byte is the checksum and not data.
        for (size_t i = 1 + addressBytes; i + 1 < b.size(); ++i, ++address) {
            if (address >= size) return {};
            out[address] = b[i];
        }
    }
    return out;
}

}  // namespace

// Types a full chip name, its beginning, its tail or a fixed text into the field, with or without
// Enter, by handing the events to the field's handler. The list of chips must not be empty.
void WalkTest::SearchDevice() {
    const std::vector<std::string>& chips = Chips();
    const std::string name = chips[static_cast<size_t>(Uniform(0, chips.size() - 1))];
    std::string text;
    switch (Uniform(0, 3)) {
        case 0:
            text = name;
            break;
        case 1:
            text = name.substr(0, static_cast<size_t>(Uniform(1, static_cast<int>(name.size()))));
            break;
        case 2:
            // Starting no later than two characters before the end keeps a tail of at least two;
            // the name itself must be that long.
            text = name.substr(static_cast<size_t>(Uniform(0, static_cast<int>(name.size()) - 2)));
            break;
        default:
            text = Chance(0.5) ? "zz9" : "mega";
            break;
    }
    const bool enter = Chance(0.5);
    Log("search field: '" + text + "'" + (enter ? " and Enter" : ""));
    const wxString before = frame->DeviceName;
    // ChangeValue sends no text event of its own, so the handler gets just the one built below.
    frame->WxEditFindDevice->ChangeValue(wxString::FromUTF8(text.c_str()));
    wxCommandEvent typed(wxEVT_TEXT, ID_WXEDITFINDDEVICE);
    typed.SetEventObject(frame->WxEditFindDevice);
    typed.SetString(frame->WxEditFindDevice->GetValue());
    frame->WxEditFindDevice->GetEventHandler()->ProcessEvent(typed);
    if (enter) {
        wxCommandEvent entered(wxEVT_TEXT_ENTER, ID_WXEDITFINDDEVICE);
        entered.SetEventObject(frame->WxEditFindDevice);
        entered.SetString(frame->WxEditFindDevice->GetValue());
        frame->WxEditFindDevice->GetEventHandler()->ProcessEvent(entered);
    }
    // Only a real change of device drops what was recorded under the former one; a search that
    // leaves the name alone leaves these records valid.
    if (frame->DeviceName != before) {
        memory_ = {};
        fuseSet_ = lockSet_ = false;
        Log("  device now " + U8(frame->DeviceName));
    }
}

void WalkTest::SaveGrid() {
    const int ids[] = {ID_MENU_SAVE_FLASH_HEX,  ID_MENU_SAVE_FLASH_BIN,  ID_MENU_SAVE_FLASH_SREC,
                       ID_MENU_SAVE_EEPROM_HEX, ID_MENU_SAVE_EEPROM_BIN, ID_MENU_SAVE_EEPROM_SREC};
    const int id = ids[Uniform(0, 5)];
    const bool flash = id == ID_MENU_SAVE_FLASH_HEX || id == ID_MENU_SAVE_FLASH_BIN ||
                       id == ID_MENU_SAVE_FLASH_SREC;
    const bool hex = id == ID_MENU_SAVE_FLASH_HEX || id == ID_MENU_SAVE_EEPROM_HEX;
    const bool srec = id == ID_MENU_SAVE_FLASH_SREC || id == ID_MENU_SAVE_EEPROM_SREC;
    // The counter goes up for cancelled saves too, so no two saves of a walk share a path, and a
    // file found there comes from this save.
    const std::string path = WorkDir() + "/saved-" + std::to_string(++saves_) +
                             (hex    ? ".hex"
                              : srec ? ".srec"
                                     : ".bin");
    const bool cancel = Chance(0.1);
    Log(std::string("save the ") + (flash ? "flash" : "EEPROM") + " view as " + path +
        (cancel ? " (then Cancel)" : ""));
    wxGrid* grid = flash ? frame->WxGridFlash : frame->WxGridEEPROM;
    // Read before the menu event, so that the file is compared with what the view showed when the
    // save began.
    const std::vector<int> shown = walk::ViewBytes(grid);
    // An empty name stands for Cancel. A name still there after the event means that no dialog
    // took it; it is then cleared so that a later dialog does not get it.
    nextFile_ = cancel ? std::string() : path;
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(event);
    if (!nextFile_.empty()) {
        nextFile_.clear();
        return Broken("the save dialog did not show");
    }
    namespace fs = std::filesystem;
    std::error_code error;
    const bool saved = fs::exists(path, error);
    if (cancel || !saved) {
        if (cancel && saved) Broken("Cancel in the save dialog, yet " + path + " was written");
        return;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    walk::Bytes want;
    for (int v : shown) {
        // A negative value stands for a cell without a byte. There is then nothing definite to
        // expect of the file, so the save is counted as unjudged.
        if (v < 0) return CountUnjudged("saved view: a cell that is not a byte");
        want.push_back(static_cast<uint8_t>(v));
    }
    // A text the decoders reject comes back empty and so differs from a view that holds bytes.
    // Addresses the text leaves out count as 0xFF.
    const walk::Bytes got = hex    ? DecodeHex(text, want.size())
                            : srec ? DecodeSrec(text, want.size())
                                   : walk::Bytes(text.begin(), text.end());
    CountJudged("saved view");
    if (got != want) {
        // A negative position is raised to 0 before the cast, which would otherwise turn it into a
        // huge address in the message.
        const long at = walk::FirstDifference(std::vector<int>(got.begin(), got.end()), want);
        Broken(path + " does not hold the view it saved (" + std::to_string(got.size()) +
               " bytes, the view " + std::to_string(want.size()) + "; first difference at " +
               walk::Hex4(static_cast<uint32_t>(std::max(at, 0L))) + ")");
    }
}

void WalkTest::Calibration() {
    wxRadioButton* radios[4] = {frame->WxRadClockCali1, frame->WxRadClockCali2,
                                frame->WxRadClockCali3, frame->WxRadClockCali4};
    wxRadioButton* radio = radios[Uniform(0, 3)];
    // A disabled choice is left as it is, but the button below is pressed all the same.
    if (radio->IsEnabled()) {
        // SetValue sends no event, so the handler is called by hand as a user's click would do it.
        radio->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
        event.SetEventObject(radio);
        event.SetInt(1);
        radio->GetEventHandler()->ProcessEvent(event);
    }
    Log("calibration: choose '" + U8(radio->GetLabel()) + "', press 读校准字");
    // Notes how many dialogs had been shown before the press; after Click the number could already
    // include new ones.
    startMarks_.push_back(dialogs.shown.size());
    Click(frame->WxBtnReadClock);
}

void WalkTest::RealTimer() {
    const int ms = Uniform(300, 1500);
    const int what = Uniform(0, 3);
    Log("the window's timer runs for " + std::to_string(ms) + " ms" +
        (what == 0   ? ", 编程 pressed"
         : what == 1 ? ", a one-shot button"
         : what == 2 ? ", a read-back"
                     : ""));
    // Set before the timer starts and cleared only after it has stopped, so the flag covers the
    // whole time in which real ticks can arrive.
    realTimer_ = true;
    frame->WxTimer_sys->Start(100);
    switch (what) {
        case 0:
            inRun_ = true;  // the window's ticks carry the run, not RunUntilIdle
            PressProgram();
            inRun_ = false;
            break;
        case 1:
            OneShot();
            break;
        case 2:
            Log("read back flash");
            startMarks_.push_back(dialogs.shown.size());
            ClickTool(ID_WXTBREADFLASH);
            // A status other than 0 right after the click means that the read-back has started;
            // its first state is then kept for the run.
            if (frame->ProgStatus != 0) {
                runFirstState_ = frame->ProgStatus;
                runRefused_.clear();
            }
            break;
        default:
            break;
    }
    // Handles events for the chosen time, or less if the walk breaks.
    PumpUntil([&] { return IsBroken(); }, ms);
    // The window may have gone while events were handled, so the frame is checked before its
    // members are touched.
    if (FrameAlive()) frame->WxTimer_sys->Stop();
    realTimer_ = false;
    // What is left of a run the walk ticks to its end.
    if (FrameAlive() && frame->ProgStatus != 0) RunUntilIdle();
}
