#pragma once
// The window front end: the FLTK window with the LCD and the read-outs,
// real time from the host tick, tones through PortAudio.

// Installs the window target; false (after a message) without a display.
bool WINDOW_Install();
