#pragma once
// The flight log.
void DATALOG_Init();
void DATALOG_Update();
