#pragma once
// The command function of the table's protocols that are not written yet.
#include "protocol/protocol.h"

intptr_t UNBUILT_Cmds(enum ProtoCmds cmd);
