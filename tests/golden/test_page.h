#pragma once
// A page with one widget of each kind in each style, for the golden-screen
// suite and the redraw benchmark. Two screens: the widgets, and the label
// styles; the icon at the top right switches between them.

// Removes every object and shows the widget screen with its first values.
void TEST_ShowWidgetPage();
