// What the CYRF6936 protocols answer the framework: autobind, channel
// counts, telemetry, current id and options, with and without a fixed id.
#include "protocol/options.h"
#include "protocol/packet_fixture.h"

namespace {

class CyrfAnswers : public PacketTest {};

TEST_F(CyrfAnswers, EachProtocolAnswersItsRow) {
    struct Case {
        unsigned protocol;
        uint32_t fixed_id;
        int autobind;
        unsigned max, def;
        int telemetry, type;
        // A fixed id does not always come back: protocols 2, 3 and 7 expect 0 even with one set,
        // while 6 and 8 return their 0x777.
        uint32_t current_id;
        // Compared by address, through both PROTOCOL_GetOptions() and PROTOCOL_TABLE, so an equal
        // copy of the list would fail; nullptr stands for no options.
        const char *const *options;
    } cases[] = {
        {2, 0, 1, 8, 8, -1, 0, 0, nullptr},           {2, 0x12345, 0, 8, 8, -1, 0, 0, nullptr},
        {3, 0x12345, 1, 7, 6, -1, 0, 0, wk2601_opts}, {4, 0, 1, 4, 4, -1, 0, 0, nullptr},
        {5, 0, 0, 12, 7, 0, 2, 0, dsm_opts},          {6, 0x777, 0, 12, 7, 0, 2, 0x777, dsm_opts},
        {7, 0x777, 0, 12, 6, -1, 0, 0, nullptr},      {8, 0x777, 0, 9, 9, -1, 0, 0x777, wfly_opts},
    };
    for (const Case &c : cases) {
        // Written for each row, 0 included, so that the id of the row before does not carry over
        // into start().
        Model.fixed_id = c.fixed_id;
        start(c.protocol);
        SCOPED_TRACE(PROTOCOL_Name(c.protocol));
        EXPECT_EQ(PROTOCOL_AutoBindEnabled(), c.autobind);
        EXPECT_EQ(PROTOCOL_NumChannels(), c.max);
        EXPECT_EQ(PROTOCOL_DefaultNumChannels(), c.def);
        EXPECT_EQ(PROTOCOL_GetTelemetryState(), c.telemetry);
        // Rows with state -1 make no claim about the type; the 0 in their column is filler.
        if (c.telemetry >= 0) {
            EXPECT_EQ(PROTOCOL_GetTelemetryType(), c.type);
        }
        EXPECT_EQ(PROTOCOL_CurrentID(), c.current_id);
        EXPECT_EQ(PROTOCOL_GetOptions(), c.options);
        EXPECT_EQ(PROTOCOL_TABLE[c.protocol].options, c.options);
    }
}

} // namespace
