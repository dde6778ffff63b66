// The script driver: commands run whenever the firmware sleeps or busy-waits,
// and time moves only through `wait` (and the commands built on it).
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include "config/language.h"
#include "controls/inputs.h"
#include "mixer/mixer.h"
#include "platform/channels.h"
#include "platform/clock.h"
#include "platform/emulator.h"
#include "platform/headless/headless.h"
#include "platform/headless/png_file.h"
#include "platform/headless/virtual_time.h"
#include "platform/headless/wav_file.h"
#include "platform/lcd.h"
#include "platform/radio_sim/radio_sim.h"
#include "platform/stubs.h"
#include "platform/target.h"
#include "services/telemetry.h"

namespace {

// The virtual clock starts a minute before it wraps, so that every run
// crosses the 32-bit wrap early.
constexpr uint32_t START_MS = 0u - 60000u;
constexpr int64_t START_UNIX_TIME = 1767225600; // 2026-01-01 00:00:00 UTC
enum { HOSTKEY_MS = 50, MAX_TEXT_ENTRIES = 100000, MAX_AIR_LINES = 4096 };
// Characters of a script line kept (a longer line is refused) and shown
// when a line is refused.
enum { MAX_SCRIPT_LINE = 4096, MAX_ECHO = 100 };
// As a failed save: a file the run writes is not all it should be.
enum { EXIT_RECORDING_CUT = 1 };

enum class Op {
    Wait,
    Key,     // a = key number, b = down
    HostKey, // text, a = key code, b = down, c = shift
    Touch,   // a, b = screen point
    Untouch,
    Screenshot,
    PrintChannels,
    PrintInputs,
    PrintTexts,
    PrintAir,
    PrintPpm,
    PrintUsb,
    RadioModel,
    Receive,   // a = chip, data = the packet
    Telemetry, // text = value name, value
    Trainer,   // pulses: the trainer port's frame, none when it is lost
    Power,
    Close, // a = save
};

struct Command {
    Op op = Op::Wait;
    int a = 0, b = 0, c = 0;
    int64_t value = 0;
    std::string text;
    std::vector<uint8_t> data;
    std::vector<uint16_t> pulses;
    int line = 0;

    Command() = default;
    Command(Op o, int a_ = 0, int b_ = 0) : op(o), a(a_), b(b_) {}
};

struct TextEntry {
    int x, y;
    std::string text;
};

// A packet sent, kept as bytes: most runs never ask to see it.
struct AirPacket {
    int64_t us; // emulated time of the send
    SimPacket packet;
};

// The last MAX_AIR_LINES packets, oldest first from `first`.
struct AirRing {
    AirPacket packets[MAX_AIR_LINES];
    unsigned first, count;
};

struct Driver {
    FILE *in = nullptr;
    bool lazy = false; // commands read as they are needed (standard input)
    int line = 0;
    std::deque<Command> queue;
    uint32_t budget = 0; // ms of emulated time left in the current wait
    bool powering = false;
    bool no_timer = false;
    WavWriter wav{};
    bool wav_open = false;
    const char *wav_name = nullptr;
    std::deque<TextEntry> texts;
    AirRing air; // for `print air`
    FILE *air_file = nullptr;
    const char *air_path = nullptr;
    bool air_failed = false;
    bool radio_model = false; // a `radio model` line has been parsed
    std::string start_dir;    // output paths are relative to it, not to the firmware's directory
    std::string script_name;
};
Driver drv;

std::string output_path(const std::string &path) {
    return path.empty() || path[0] == '/' ? path : drv.start_dir + "/" + path;
}

// A line that is no command: parsing stops at the first.
struct ScriptError {
    int line; // 0: the script as a whole (it could not be read)
    std::string what;
    std::string text;
};

// At most the first MAX_ECHO characters of a line, with every byte that is
// not printable (and the backslash) escaped, so that a bad line cannot
// flood or drive the terminal it is reported on.
std::string shown(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (i == MAX_ECHO) return out + "...";
        unsigned char c = (unsigned char)text[i];
        char escaped[8];
        if (c == '\\')
            out += "\\\\";
        else if (isprint(c))
            out += (char)c;
        else
            out += (snprintf(escaped, sizeof(escaped), "\\x%02x", c), escaped);
    }
    return out;
}

std::string describe(const ScriptError &e) {
    if (e.line == 0) return "cannot read script " + e.text + ": " + e.what;
    return "script line " + std::to_string(e.line) + ": " + e.what + ": " + shown(e.text);
}

[[noreturn]] void script_error(int line, const char *what, const std::string &text) {
    fprintf(stderr, "%s\n", describe({line, what, text}).c_str());
    exit(HEADLESS_EXIT_SCRIPT_ERROR);
}

bool parse_int(const std::string &word, int *value) {
    if (word.empty()) return false;
    char *end;
    long v = strtol(word.c_str(), &end, 10);
    if (*end || v < 0 || v > 1000000000) return false;
    *value = (int)v;
    return true;
}

int key_number(const std::string &name) {
    CONFIG_EnableLanguage(0);
    int found = 0;
    for (unsigned k = 1; k <= NUM_KEYS && !found; k++)
        if (strcasecmp(INPUT_ButtonName(k), name.c_str()) == 0) found = (int)k;
    CONFIG_EnableLanguage(1);
    return found;
}

// A host key as the window's key handler receives it: its text and code.
bool host_key(const std::string &name, Command *cmd) {
    static constexpr struct {
        const char *name;
        int code;
        const char *text;
    } named[] = {
        {"Left", HOSTKEY_LEFT, ""},       {"Right", HOSTKEY_RIGHT, ""},
        {"Up", HOSTKEY_UP, ""},           {"Down", HOSTKEY_DOWN, ""},
        {"Return", HOSTKEY_RETURN, "\r"}, {"Escape", HOSTKEY_ESCAPE, "\x1b"},
    };
    for (const auto &n : named) {
        if (name == n.name) {
            cmd->a = n.code;
            cmd->text = n.text;
            return true;
        }
    }
    std::string key = name;
    if (key.rfind("shift+", 0) == 0) {
        cmd->c = 1;
        key = key.substr(6);
    }
    if (key.size() != 1 || !isprint((unsigned char)key[0]) || key[0] == ' ') return false;
    char ch = (char)tolower((unsigned char)key[0]);
    cmd->a = ch;
    cmd->text = std::string(1, cmd->c ? (char)toupper((unsigned char)ch) : ch);
    return true;
}

// Hex bytes of a packet to receive: at least one, as many as a chip holds.
bool parse_bytes(const std::vector<std::string> &words, size_t first, std::vector<uint8_t> *out) {
    for (size_t i = first; i < words.size(); i++) {
        const std::string &w = words[i];
        if (w.size() != 2 || !isxdigit((unsigned char)w[0]) || !isxdigit((unsigned char)w[1]))
            return false;
        out->push_back((uint8_t)strtoul(w.c_str(), nullptr, 16));
    }
    return !out->empty() && out->size() <= SIM_MAX_PACKET;
}

std::vector<std::string> split(const char *line) {
    std::vector<std::string> words;
    std::string word;
    for (const char *p = line;; p++) {
        if (*p == '#' || *p == '\0' || isspace((unsigned char)*p)) {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (*p == '#' || *p == '\0') break;
        } else {
            word += *p;
        }
    }
    return words;
}

// What a known command takes, for a line that gives it the wrong words.
const char *usage_of(const std::string &op) {
    static constexpr struct {
        const char *op, *usage;
    } usages[] = {
        {"wait", "wait takes one time in ms: wait MS"},
        {"press", "press takes one key name: press KEY"},
        {"release", "release takes one key name: release KEY"},
        {"hold", "hold takes a key name and a time in ms: hold KEY MS"},
        {"hostkey", "hostkey takes one host key: hostkey K"},
        {"touch", "touch takes a screen point: touch X Y"},
        {"untouch", "untouch takes nothing"},
        {"screenshot", "screenshot takes one file name: screenshot FILE"},
        {"print", "print takes one of channels, inputs, texts, air, ppm, usb"},
        {"radio", "radio takes one word: radio model"},
        {"receive", "receive takes a chip and hex bytes: receive CHIP BYTES"},
        {"telemetry", "telemetry takes a value name and a value: telemetry NAME VALUE"},
        {"trainer", "trainer takes 1 to 8 pulse widths in microseconds, or off: trainer US..."},
        {"power", "power takes nothing"},
        {"close", "close takes save or exit"},
    };
    for (const auto &u : usages)
        if (op == u.op) return u.usage;
    return "unknown command";
}

// "unknown key (keys: Enter, Exit, ...)": every key name the firmware knows.
std::string unknown_key() {
    std::string names;
    CONFIG_EnableLanguage(0);
    for (unsigned k = 1; k <= NUM_KEYS; k++)
        names += std::string(k > 1 ? ", " : "") + INPUT_ButtonName(k);
    CONFIG_EnableLanguage(1);
    return "unknown key (keys: " + names + ")";
}

// Appends the commands of one script line; a malformed line throws.
void parse_line(const char *text, int line, std::deque<Command> &out) {
    std::vector<std::string> w = split(text);
    if (w.empty()) return;
    auto fail = [&](const std::string &what) { throw ScriptError{line, what, text}; };
    auto add = [&](Command c) {
        c.line = line;
        out.push_back(c);
    };
    const std::string &op = w[0];
    size_t n = w.size();
    if (op == "wait" && n == 2) {
        Command c{Op::Wait};
        if (!parse_int(w[1], &c.a)) fail("bad time");
        add(c);
    } else if ((op == "press" || op == "release") && n == 2) {
        int key = key_number(w[1]);
        if (!key) fail(unknown_key());
        add({Op::Key, key, op == "press"});
    } else if (op == "hold" && n == 3) {
        int key = key_number(w[1]), ms;
        if (!key) fail(unknown_key());
        if (!parse_int(w[2], &ms)) fail("bad time");
        add({Op::Key, key, 1});
        add({Op::Wait, ms});
        add({Op::Key, key, 0});
    } else if (op == "hostkey" && n == 2) {
        Command down{Op::HostKey};
        if (!host_key(w[1], &down)) fail("unknown host key");
        down.b = 1;
        Command up = down;
        up.b = 0;
        add(down);
        add({Op::Wait, HOSTKEY_MS});
        add(up);
        add({Op::Wait, HOSTKEY_MS});
    } else if (op == "touch" && n == 3) {
        Command c{Op::Touch};
        if (!parse_int(w[1], &c.a) || !parse_int(w[2], &c.b) || c.a >= LCD_WIDTH ||
            c.b >= LCD_HEIGHT)
            fail("bad screen point");
        add(c);
    } else if (op == "untouch" && n == 1) {
        add({Op::Untouch});
    } else if (op == "screenshot" && n == 2) {
        Command c{Op::Screenshot};
        c.text = output_path(w[1]);
        add(c);
    } else if (op == "print" && n == 2 && w[1] == "channels") {
        add({Op::PrintChannels});
    } else if (op == "print" && n == 2 && w[1] == "inputs") {
        add({Op::PrintInputs});
    } else if (op == "print" && n == 2 && w[1] == "texts") {
        add({Op::PrintTexts});
    } else if (op == "print" && n == 2 && (w[1] == "air" || w[1] == "ppm" || w[1] == "usb")) {
        add({w[1] == "air" ? Op::PrintAir : w[1] == "ppm" ? Op::PrintPpm : Op::PrintUsb});
    } else if (op == "radio" && n == 2 && w[1] == "model") {
        drv.radio_model = true;
        add({Op::RadioModel});
    } else if (op == "receive" && n >= 3) {
        Command c{Op::Receive, RADIOSIM_ChipByName(w[1].c_str())};
        if (c.a < 0) fail("unknown chip");
        if (!drv.radio_model) fail("receive needs `radio model` first");
        if (!parse_bytes(w, 2, &c.data)) fail("bad packet bytes");
        add(c);
    } else if (op == "telemetry" && n == 3) {
        // The layout is the loaded protocol's, known only when the command runs.
        Command c{Op::Telemetry};
        c.text = w[1];
        bool named = false, stored = false;
        for (int type : {TELEM_DAVE, TELEM_DSM, TELEM_FRSKY}) {
            unsigned number = TELEMETRY_FindShortName(type, w[1].c_str());
            named = named || number;
            stored = stored || (number && TELEMETRY_Stores(type, number));
        }
        if (!named) fail("unknown telemetry value");
        if (!stored)
            fail("telemetry value past the end of its layout: nothing can be stored there");
        char *end;
        c.value = strtoll(w[2].c_str(), &end, 10);
        if (*end || end == w[2].c_str() || c.value < INT32_MIN || c.value > UINT32_MAX)
            fail("bad telemetry value");
        add(c);
    } else if (op == "trainer" && n == 2 && w[1] == "off") {
        add({Op::Trainer});
    } else if (op == "trainer" && n >= 2) {
        Command c{Op::Trainer};
        if (n - 1 > EMU_MAX_TRAINER_PULSES) fail("a trainer frame has 1 to 8 pulses");
        for (size_t i = 1; i < n; i++) {
            int us;
            if (!parse_int(w[i], &us) || us < EMU_MIN_TRAINER_PULSE || us > EMU_MAX_TRAINER_PULSE)
                fail("trainer pulses are 100 to 3000 microseconds");
            c.pulses.push_back((uint16_t)us);
        }
        add(c);
    } else if (op == "power" && n == 1) {
        add({Op::Power});
    } else if (op == "close" && n == 2 && (w[1] == "save" || w[1] == "exit")) {
        add({Op::Close, w[1] == "save"});
    } else {
        fail(usage_of(op));
    }
}

// Reads and parses the next line of a script into out: false at its end.
// A line that is too long or holds a NUL byte (which would hide the rest of
// it) is refused like a malformed one; a read error throws for the whole
// script.
bool read_commands(FILE *in, const std::string &name, int *line, std::deque<Command> &out) {
    std::string text;
    int ch;
    bool bad_byte = false, too_long = false;
    while ((ch = getc(in)) != EOF && ch != '\n') {
        bad_byte |= ch == '\0';
        if (text.size() < MAX_SCRIPT_LINE)
            text += (char)ch;
        else
            too_long = true;
    }
    if (ferror(in)) throw ScriptError{0, strerror(errno), name};
    if (ch == EOF && text.empty()) return false;
    ++*line;
    if (bad_byte) throw ScriptError{*line, "NUL byte in line", text};
    if (too_long) throw ScriptError{*line, "line too long", text};
    parse_line(text.c_str(), *line, out);
    return true;
}

// Reads a whole script into out, checking every line before anything runs.
void read_script(FILE *in, const std::string &name, std::deque<Command> &out) {
    int line = 0;
    while (read_commands(in, name, &line, out)) {
    }
}

// The next command, read as it is needed; null at the end of the script.
const Command *peek_command() {
    try {
        while (drv.queue.empty() && drv.lazy &&
               read_commands(drv.in, drv.script_name, &drv.line, drv.queue)) {
        }
    } catch (const ScriptError &e) {
        script_error(e.line, e.what.c_str(), e.text);
    }
    return drv.queue.empty() ? nullptr : &drv.queue.front();
}

bool next_command(Command &cmd) {
    if (!peek_command()) return false;
    cmd = drv.queue.front();
    drv.queue.pop_front();
    return true;
}

// A key or pen change that would overwrite a frame no pass has taken yet
// (a script of many presses without waits) waits for the next pass.
bool waits_for_a_pass() {
    const Command *next = peek_command();
    if (!next || !CHAN_InputFull()) return false;
    switch (next->op) {
    case Op::Key:
    case Op::HostKey:
    case Op::Touch:
    case Op::Untouch: return true;
    default: return false;
    }
}

void print_texts() {
    for (const auto &t : drv.texts) {
        std::string quoted;
        for (char ch : t.text) {
            if (ch == '"' || ch == '\\') quoted += '\\';
            if (ch == '\n')
                quoted += "\\n";
            else
                quoted += ch;
        }
        printf("text %d %d \"%s\"\n", t.x, t.y, quoted.c_str());
    }
    drv.texts.clear();
}

// One line per packet sent, as `print air` and the air log show it.
constexpr size_t AIR_LINE_MAX = 32 + 3 * SIM_MAX_PACKET;
void format_air(const AirPacket &a, char (&line)[AIR_LINE_MAX]) {
    const SimPacket &p = a.packet;
    int len = snprintf(line, sizeof(line), "air %lld %s %u", (long long)a.us,
                       SIM_CHIP_NAMES[p.chip], p.channel);
    for (unsigned i = 0; i < p.len; i++)
        len += snprintf(line + len, sizeof(line) - (size_t)len, " %02x", p.bytes[i]);
}

void print_air() {
    char line[AIR_LINE_MAX];
    for (unsigned i = 0; i < drv.air.count; i++) {
        format_air(drv.air.packets[(drv.air.first + i) % MAX_AIR_LINES], line);
        printf("%s\n", line);
    }
    drv.air.first = drv.air.count = 0;
}

void print_ppm() {
    uint16_t pulses[EMU_MAX_PPM_PULSES];
    unsigned n = EMU_PpmPulses(pulses, EMU_MAX_PPM_PULSES);
    printf("ppm:");
    for (unsigned i = 0; i < n; i++) printf(" %u", pulses[i]);
    printf("\n");
}

void print_usb() {
    int8_t report[EMU_MAX_HID_REPORT];
    unsigned n = EMU_HidReport(report, EMU_MAX_HID_REPORT);
    printf("usb:");
    for (unsigned i = 0; i < n; i++) printf(" %02x", (uint8_t)report[i]);
    printf("\n");
}

// Runs one command; true when it was an input event that wakes the firmware.
bool execute(const Command &cmd) {
    switch (cmd.op) {
    case Op::Wait: drv.budget = (uint32_t)cmd.a; return false;
    case Op::Key: EMU_SetKey(cmd.a, cmd.b); return true;
    case Op::HostKey:
        EMU_HostKey(cmd.b, cmd.text.c_str(), cmd.a, cmd.c);
        drv.powering = PWR_CheckPowerSwitch(); // the power key, as the `power` command
        return true;
    case Op::Touch: EMU_Mouse(true, cmd.a, cmd.b); return true;
    case Op::Untouch: EMU_Mouse(false, 0, 0); return true;
    case Op::Screenshot:
        if (!IMAGE_WritePng(cmd.text.c_str(), lcd.image, LCD_WIDTH, LCD_HEIGHT))
            script_error(cmd.line, "cannot write screenshot", cmd.text);
        return false;
    case Op::PrintChannels:
        printf("channels:");
        for (int32_t v : Channels) printf(" %d", v);
        printf("\n");
        return false;
    case Op::PrintInputs:
        printf("inputs:");
        for (int i = 1; i <= NUM_INPUTS; i++) printf(" %d", CHAN_ReadInput(i));
        printf("\n");
        return false;
    case Op::PrintTexts: print_texts(); return false;
    case Op::PrintAir: print_air(); return false;
    case Op::PrintPpm: print_ppm(); return false;
    case Op::PrintUsb: print_usb(); return false;
    case Op::RadioModel: RADIOSIM_Answer(true); return false;
    case Op::Receive:
        if (!RADIOSIM_Queue((unsigned)cmd.a, cmd.data.data(), (unsigned)cmd.data.size()))
            script_error(cmd.line, "receive queue full", SIM_CHIP_NAMES[cmd.a]);
        return false;
    case Op::Telemetry: {
        unsigned value = TELEMETRY_FindShortName(TELEMETRY_Type(), cmd.text.c_str());
        if (!value) script_error(cmd.line, "not a value of this telemetry layout", cmd.text);
        if (!TELEMETRY_StoreValue(value, cmd.value)) {
            int64_t min = 0, max = 0;
            TELEMETRY_FieldRange(value, &min, &max);
            char what[96];
            snprintf(what, sizeof(what), "telemetry value out of range (%s holds %lld to %lld)",
                     cmd.text.c_str(), (long long)min, (long long)max);
            script_error(cmd.line, what, cmd.text);
        }
        return false;
    }
    case Op::Trainer:
        EMU_TrainerFrame(cmd.pulses.data(), (unsigned)cmd.pulses.size());
        return false;
    case Op::Power:
        drv.powering = true;
        EMU_PressPower();
        return true;
    case Op::Close: fflush(stdout); firmware_close(cmd.a);
    }
    return false;
}

// Runs commands until one wakes the firmware or a wait gives it time; an
// input change the firmware has no room for yet waits, the emulated time
// running on, until a pass has taken a frame.
// The end of the script closes the window without saving.
bool run_commands() {
    while (!drv.powering && drv.budget == 0) {
        if (waits_for_a_pass()) return false;
        Command cmd;
        if (!next_command(cmd)) {
            fflush(stdout);
            firmware_close(false);
        }
        if (execute(cmd)) {
            fflush(stdout);
            return true;
        }
    }
    return false;
}

void step_ms() {
    VTIME_Advance(1);
    if (drv.budget) drv.budget--;
}

void headless_busy_wait() {
    run_commands();
    step_ms();
}

void headless_sleep(uint32_t max_ms) {
    for (uint32_t slept = 0; slept < max_ms; slept++) {
        if (run_commands()) return;
        step_ms();
    }
}

void write_wav(const float *stereo, unsigned frames) {
    if (drv.wav.full || WAV_Append(&drv.wav, stereo, frames) || !drv.wav.full) return;
    fprintf(stderr,
            "%s: recording stopped, the WAV file is at its size limit (%llu bytes of sound)\n",
            drv.wav_name, (unsigned long long)drv.wav.frames * 2);
}

// The frames a recording may hold: the format's limit, or the lower one
// that ZUVE12_WAV_LIMIT (bytes of sound) sets so that tests reach it.
uint32_t wav_limit() {
    const char *limit = getenv("ZUVE12_WAV_LIMIT");
    if (!limit) return WAV_MAX_FRAMES;
    unsigned long long bytes = strtoull(limit, nullptr, 10);
    return bytes / 2 < WAV_MAX_FRAMES ? (uint32_t)(bytes / 2) : WAV_MAX_FRAMES;
}

// Stored as bytes; formatted as text only for the air log here and for
// `print air` when it is asked for.
void packet_sent(const SimPacket &p) {
    AirRing &ring = drv.air;
    if (ring.count == MAX_AIR_LINES) {
        ring.first = (ring.first + 1) % MAX_AIR_LINES;
        ring.count--;
    }
    AirPacket &a = ring.packets[(ring.first + ring.count++) % MAX_AIR_LINES];
    a.us = (int64_t)VTIME_Elapsed() * 1000 - CLOCK_ProtocolLateUs();
    a.packet = p;
    if (!drv.air_file) return;
    char line[AIR_LINE_MAX];
    format_air(a, line);
    if (fprintf(drv.air_file, "%s\n", line) < 0) drv.air_failed = true;
}
const SimObserver air_observer = {nullptr, packet_sent};

[[noreturn]] void headless_exit(int code) {
    fflush(stdout);
    if (drv.air_file && (fclose(drv.air_file) != 0 || drv.air_failed)) {
        fprintf(stderr, "cannot write %s\n", drv.air_path);
        if (code == 0) code = HEADLESS_EXIT_SCRIPT_ERROR;
    }
    if (drv.wav_open && !WAV_Close(&drv.wav)) {
        fprintf(stderr, "cannot write %s: %s\n", drv.wav.file.path, strerror(drv.wav.file.error));
        if (code == 0) code = HEADLESS_EXIT_SCRIPT_ERROR;
    }
    if (drv.wav.full && code == 0) code = EXIT_RECORDING_CUT;
    exit(code);
}

void text_drawn(int x, int y, const char *text) {
    if (drv.texts.size() >= MAX_TEXT_ENTRIES) drv.texts.pop_front();
    drv.texts.push_back({x, y, text});
}

bool start_tick() {
    return !drv.no_timer && VTIME_StartTick();
}

// Virtual time, with the script run whenever the firmware waits.
Target headless_target() {
    Target t = VTIME_Target();
    t.start_tick = start_tick;
    t.busy_wait = headless_busy_wait;
    t.sleep = headless_sleep;
    t.text_drawn = text_drawn;
    t.exit = headless_exit;
    return t;
}

} // namespace

int HEADLESS_CheckScript(const char *text, size_t size, std::string *message) {
    FILE *in = fmemopen(const_cast<char *>(text), size, "r");
    if (!in) return -1;
    std::deque<Command> commands;
    bool radio_model = drv.radio_model; // what the run's own script set
    int result = 0;
    try {
        read_script(in, "(memory)", commands);
    } catch (const ScriptError &e) {
        *message = describe(e);
        result = e.line ? e.line : -1;
    }
    drv.radio_model = radio_model;
    fclose(in);
    return result;
}

bool HEADLESS_Install(const HeadlessOptions &options) {
    VTIME_Reset(START_MS, START_UNIX_TIME);
    char cwd[4096];
    drv.start_dir = getcwd(cwd, sizeof(cwd)) ? cwd : ".";
    static const Target target = headless_target();
    TARGET_Install(&target);
    drv.no_timer = options.no_timer;
    CLOCK_SetProtocolMicroseconds(options.radio_rate_real);
    RADIOSIM_Attach(false, &air_observer);
    if (options.air) {
        drv.air_path = options.air;
        drv.air_file = fopen(output_path(options.air).c_str(), "w");
        if (!drv.air_file) {
            fprintf(stderr, "cannot write %s: %s\n", options.air, strerror(errno));
            return false;
        }
    }
    if (!options.script || strcmp(options.script, "-") == 0) {
        drv.in = stdin;
        drv.lazy = true;
        drv.script_name = "standard input";
    } else {
        drv.script_name = options.script;
        FILE *in = fopen(options.script, "r");
        if (!in) {
            fprintf(stderr, "cannot read script %s: %s\n", options.script, strerror(errno));
            return false;
        }
        try {
            read_script(in, drv.script_name, drv.queue);
        } catch (const ScriptError &e) {
            fclose(in);
            fprintf(stderr, "%s\n", describe(e).c_str());
            return false;
        }
        fclose(in);
    }
    if (options.wav) {
        drv.wav_name = options.wav;
        if (!WAV_Open(&drv.wav, output_path(options.wav).c_str(), wav_limit())) {
            fprintf(stderr, "cannot write %s: %s\n", options.wav, strerror(drv.wav.file.error));
            return false;
        }
        drv.wav_open = true;
        VTIME_SetAudioSink(write_wav);
    }
    return true;
}
