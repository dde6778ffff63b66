#pragma once
// The protocol table and life cycle.
void PROTOCOL_InitModules();
void PROTOCOL_CheckDialogs();
