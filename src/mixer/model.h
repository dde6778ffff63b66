#pragma once
// The model record: everything the transmitter knows about the model in
// use. Plain data with fixed arrays and no pointers, because its raw bytes
// (padding included) are checksummed to decide whether it must be saved.
#include <cstdint>

constexpr int NUM_MIXERS = 104;
constexpr int NUM_OUT_CHANNELS = 16;
constexpr int NUM_VIRT_CHANNELS = 10;
constexpr int NUM_CHANNELS = NUM_OUT_CHANNELS + NUM_VIRT_CHANNELS; // mixer destinations
constexpr int NUM_TEMPLATES = NUM_CHANNELS;
constexpr int MAX_POINTS = 13;
constexpr int NUM_TRIMS = 10;
constexpr int NUM_TRIM_ELEMS = 6;
constexpr int NUM_PROTO_OPTS = 8;
constexpr int NUM_TIMERS = 4;
constexpr int NUM_TELEM_ALARMS = 6;
constexpr int NUM_SAFETY = 66; // one per source number 0...65
constexpr int MAX_PPM_IN_CHANNELS = 8;
constexpr int NUM_LAYOUT_ELEMS = 50;
constexpr int NUM_QUICKPAGES = 4;
constexpr int NUM_DATALOG_BYTES = 17; // 132 selectable items
constexpr int MODEL_NAME_LEN = 24;
constexpr int MODEL_ICON_LEN = 24;
constexpr int VIRT_NAME_LEN = 10;
constexpr uint8_t DEFAULT_TRAVEL = 150; // percent, both ways, of a new channel

enum ModelType : uint32_t { MODELTYPE_HELI, MODELTYPE_PLANE, MODELTYPE_MULTI };
enum TxPower : uint32_t {
    TXPOWER_100uW,
    TXPOWER_300uW,
    TXPOWER_1mW,
    TXPOWER_3mW,
    TXPOWER_10mW,
    TXPOWER_30mW,
    TXPOWER_100mW,
    TXPOWER_150mW,
};
enum SwashType : uint32_t {
    SWASH_TYPE_NONE,
    SWASH_TYPE_120,
    SWASH_TYPE_120X,
    SWASH_TYPE_140,
    SWASH_TYPE_90
};
enum MixerMode : uint32_t { MIXERMODE_ADVANCED, MIXERMODE_STANDARD };
enum TimerKind : uint32_t {
    TIMERKIND_STOPWATCH,
    TIMERKIND_STOPWATCH_PROP,
    TIMERKIND_COUNTDOWN,
    TIMERKIND_COUNTDOWN_PROP,
    TIMERKIND_PERMANENT,
};

// PPM input modes (top two bits of the PPM input byte).
constexpr uint8_t PPM_IN_OFF = 0, PPM_IN_CHANNEL = 1, PPM_IN_STICK = 2, PPM_IN_EXTEND = 3;

// Template kinds of a channel index.
constexpr uint8_t MIXERTEMPLATE_NONE = 0, MIXERTEMPLATE_SIMPLE = 1, MIXERTEMPLATE_EXPO_DR = 2,
                  MIXERTEMPLATE_COMPLEX = 3, MIXERTEMPLATE_CYC1 = 4, MIXERTEMPLATE_CYC2 = 5,
                  MIXERTEMPLATE_CYC3 = 6;

// Combine modes of a mixer.
constexpr uint8_t MUX_REPLACE = 0, MUX_MULTIPLY = 1, MUX_ADD = 2, MUX_MAX = 3, MUX_MIN = 4,
                  MUX_DELAY = 5, MUX_BEEP = 6;

// Bits of ChannelLimit::flags and of swash_invert.
constexpr uint8_t CH_REVERSE = 0x01, CH_FAILSAFE_EN = 0x02;
constexpr uint8_t SWASH_INV_ELEVATOR = 0x01, SWASH_INV_AILERON = 0x02, SWASH_INV_COLLECTIVE = 0x04;

// Curve types.
constexpr uint8_t CURVE_NONE = 0, CURVE_FIXED = 1, CURVE_MIN_MAX = 2, CURVE_ZERO_MAX = 3,
                  CURVE_GT_ZERO = 4, CURVE_LT_ZERO = 5, CURVE_ABSVAL = 6, CURVE_EXPO = 7,
                  CURVE_DEADBAND = 8, CURVE_3POINT = 9, CURVE_5POINT = 10, CURVE_7POINT = 11,
                  CURVE_9POINT = 12, CURVE_11POINT = 13, CURVE_13POINT = 14;
constexpr uint8_t CURVE_LAST = CURVE_13POINT;

struct CurveDef {
    uint8_t type : 7;
    uint8_t smooth : 1;
    int8_t points[MAX_POINTS];
};

struct MixerEntry {
    CurveDef curve;
    uint8_t src;
    uint8_t dest;
    uint8_t sw;
    int8_t scalar;
    int8_t offset;
    uint8_t mux : 4;
    uint8_t usetrim : 1;
    uint8_t beep_armed; // run-time state of the beep mode, never saved
};

struct ChannelLimit {
    uint8_t flags;
    uint8_t safetysw;
    int16_t safetyval;
    uint8_t max;
    uint8_t min;
    uint8_t scale;
    uint8_t scale_neg;
    int8_t failsafe;
    uint8_t speed;
    int16_t subtrim;
};

struct TrimDef {
    uint8_t src;
    uint8_t pos;
    uint8_t neg;
    uint8_t step;
    uint8_t sw;
    int8_t value[NUM_TRIM_ELEMS];
};

struct TimerDef {
    uint8_t src;
    uint8_t resetsrc;
    uint16_t start_time;
    int32_t val;
    TimerKind kind;
};

struct __attribute__((packed)) LayoutElement {
    uint32_t x : 9;
    uint32_t y : 9;
    uint32_t type : 4;
    uint32_t : 2;
    uint32_t src : 8;
    uint8_t extra[3];
};

struct LayoutConfig {
    LayoutElement elem[NUM_LAYOUT_ELEMS];
    uint8_t quickpage[NUM_QUICKPAGES];
};

struct DatalogConfig {
    uint8_t switch_src;
    uint8_t rate;
    uint8_t source_bits[NUM_DATALOG_BYTES];
};

struct ModelRecord {
    uint32_t fixed_id;
    ModelType type;
    uint32_t protocol;
    int16_t proto_opts[NUM_PROTO_OPTS];
    uint8_t num_channels;
    uint8_t ppmin_channels : 6;
    uint8_t ppmin_mode : 2;
    uint16_t centerpw;
    uint16_t deltapw;
    uint8_t ppmin_switch;
    TxPower tx_power;
    SwashType swash_type;
    uint8_t swash_invert;
    uint8_t swashmix[3];
    char name[MODEL_NAME_LEN];
    char icon[MODEL_ICON_LEN];
    char virtname[NUM_VIRT_CHANNELS][VIRT_NAME_LEN];
    uint8_t templates[NUM_TEMPLATES];
    uint8_t safety[NUM_SAFETY];
    uint8_t telem_alarm_src[NUM_TELEM_ALARMS];
    int32_t telem_alarm_value[NUM_TELEM_ALARMS];
    uint8_t telem_alarm_above;
    MixerMode mixermode;
    int8_t ppm_map[MAX_PPM_IN_CHANNELS];
    uint32_t permanent_timer;
    TrimDef trims[NUM_TRIMS];
    MixerEntry mixers[NUM_MIXERS];
    ChannelLimit limits[NUM_OUT_CHANNELS];
    TimerDef timers[NUM_TIMERS];
    LayoutConfig layout;
    DatalogConfig datalog;
    int32_t ground_level;
};

// The sizes other records and files rely on.
static_assert(sizeof(CurveDef) == 1 + MAX_POINTS);
static_assert(sizeof(MixerEntry) == 21);
static_assert(sizeof(ChannelLimit) == 12);
static_assert(sizeof(TrimDef) == 11);
static_assert(sizeof(TimerDef) == 12);
static_assert(sizeof(LayoutElement) == 7);
static_assert(sizeof(LayoutConfig) == NUM_LAYOUT_ELEMS * 7 + NUM_QUICKPAGES);
static_assert(sizeof(DatalogConfig) == 2 + NUM_DATALOG_BYTES);
static_assert(sizeof(ModelRecord) == 3256, "the field order or packing of the model changed");

extern ModelRecord Model;

// All bytes zero, then the defaults: what a model without a file holds.
void MIXER_ClearModel();
// The defaults of a cleared model, written over the current fields (the
// template reader uses it after clearing the mixer part).
void MIXER_ApplyModelDefaults();

MixerEntry *MIXER_GetAllMixers();
TrimDef *MIXER_GetAllTrims();
uint8_t MIXER_GetTemplate(unsigned channel);
void MIXER_SetTemplate(unsigned channel, uint8_t kind);
// A copy of one output channel's limits; other channels read as all zero.
void MIXER_GetLimit(unsigned channel, ChannelLimit *out);
// Ignored for anything but an output channel.
void MIXER_SetLimit(unsigned channel, const ChannelLimit *in);
void MIXER_SetDefaultLimit(ChannelLimit *limit);
// A fresh mixer for a channel index: its stick as source, expo with no
// expo; the curve's smooth flag is left as it was.
void MIXER_InitMixer(MixerEntry *mixer, unsigned channel);
