#pragma once
// The safety check that holds a protocol back until every control is in its
// safe position, and the dialogs the protocol's state asks for (the safety
// warning, the binding message, the missing-module report) as notices.
#include <bitset>

#include "mixer/model.h"

// One flag per safety entry whose control is not in its safe position.
typedef std::bitset<NUM_SAFETY> SafetyMask;
SafetyMask PROTOCOL_CheckSafe();
// The percent value and the safe value of safety entry k, as the safety
// dialog lists them.
int PROTOCOL_SafetyPercent(unsigned k);
int PROTOCOL_SafeValue(unsigned k);
// The source number of safety entry k (entry 0 is the throttle channel).
unsigned PROTOCOL_SafetySource(unsigned k);
// A protocol is loaded and waits for the controls to be safe.
int PROTOCOL_WaitingForSafe();

// Once a main-loop pass, after the pages' pass: asks for the dialog the
// state needs, and starts the protocol once the missing-module report has
// gone from the screen.
void PROTOCOL_CheckDialogs();
