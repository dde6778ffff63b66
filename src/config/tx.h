#pragma once
// Transmitter settings: everything that belongs to the transmitter rather
// than to a model, loaded from hardware.ini and tx.ini.
#include <cstdint>

enum { NUM_TX_MODULES = 5, NUM_CALIBRATED_INPUTS = 10 };

struct mcu_pin {
    uint32_t port;
    uint32_t pin;
};

struct StickCalibration {
    uint16_t max;
    uint16_t min;
    uint16_t zero;
};

struct TouchCalibrationSettings {
    int32_t xscale, yscale, xoffset, yoffset;
};

struct AutoDimmer {
    uint32_t timer;
    uint8_t dimvalue;
};

struct CountDownTimerSettings {
    uint32_t prealerttime;
    uint16_t prealertinterval;
    uint16_t timeupinterval;
};

struct TransmitterRecord {
    uint8_t current_model;
    uint8_t language;
    uint8_t brightness;
    uint8_t contrast;
    uint8_t telem_units;
    uint8_t music_shutdown;
    uint8_t hardware_flags;
    int32_t mode;
    uint16_t batt_alarm;
    uint16_t batt_critical;
    uint16_t batt_warning_interval;
    uint8_t power_alarm;
    uint8_t splash_delay;
    uint8_t volume;
    uint8_t module_has_pa;
    uint8_t vibration;
    uint8_t time_format : 4;
    uint8_t date_format : 4;
    uint32_t absent_inputs;
    uint32_t absent_keys;
    mcu_pin module_enable[NUM_TX_MODULES];
    uint8_t module_config[NUM_TX_MODULES];
    uint32_t txid;
    StickCalibration calibrate[NUM_CALIBRATED_INPUTS];
    TouchCalibrationSettings touch;
    AutoDimmer autodimmer;
    CountDownTimerSettings countdowntimersettings;
};
extern TransmitterRecord Transmitter;

// hardware_flags: keep modules enabled even when their chip does not answer.
constexpr uint8_t TX_FORCE_MODULES = 1 << 1;
// telem_units: temperatures in Fahrenheit, lengths in feet.
constexpr uint8_t TELEM_UNITS_FAHRENHEIT = 1 << 7;
constexpr uint8_t TELEM_UNITS_FEET = 1 << 6;

// Defaults, then hardware.ini and tx.ini; returns the record's CRC-32.
uint32_t CONFIG_LoadTx();
// Replaces tx.ini with the settings; 0 when it could not be written (the
// old file is then untouched).
int CONFIG_WriteTx();
// Writes tx.ini when the record changed since it was loaded or last saved;
// 0 when that write failed (it is tried again on the next call).
int CONFIG_SaveTxIfNeeded();
