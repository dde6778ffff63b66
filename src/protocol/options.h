#pragma once
// Protocol option tables: groups of texts, each the option's name, its value
// texts and a null; a null name ends the table. An option whose group holds
// two or three whole numbers (the first two not both 0, a third not 0) is a
// range: minimum, maximum and step; any other is a list of value names whose
// index is stored.
#include <cstddef>
#include <cstdint>

#include "mixer/model.h"

typedef const char *const ProtoOptionTable[];

struct ProtoOption {
    const char *name;
    const char *const *values;
    unsigned count; // value texts
    bool numeric;
    int min, max;
    uint16_t small_step, large_step;
};

// Option i (0 ... 7) of a table; false past its end or past the eighth.
bool PROTOOPT_Get(const char *const *table, unsigned i, ProtoOption *out);
unsigned PROTOOPT_Count(const char *const *table);

// The model file's [protocol_opts] section for the model's protocol. One
// key: 1 when taken (also when the protocol has no options), 0 for a key
// that names none of its options.
int PROTOCOL_ReadOption(const char *key, const char *value);
// Option i of the model's protocol as the file writes it; false past the
// last option.
bool PROTOCOL_OptionText(unsigned i, const char **key, char *value, size_t len);

extern ProtoOptionTable dave_opts, wk2601_opts, dsm_opts, wfly_opts, flysky_opts, afhds2a_opts,
    hubsan4_opts, joysway_opts, bugs3_opts, frsky2way_opts, frsky1way_opts, frskyx_opts, SFHSS_opts,
    corona_opts, hitec_opts, e010_opts, v202_opts, slt_opts, hisky_opts, yd717_opts, symax_opts,
    cflie_opts, KN_PROTOCOL_OPTIONS, ESKY2_PROTOCOL_OPTIONS, cx10_opts, cg023_opts, hontai_opts,
    fy326_opts, bay_opts, h8_3d_opts, mjxq_opts, mt99xx_opts, fq777_opts, inav_opts, q303_opts,
    bugs3mini_opts, loli_opts, ppm_opts;
