#pragma once
// The chart pages of reports drawn with Qt Charts: bar charts of a data set.

namespace kirvo::ui {

// Makes the report engine draw its charts with Qt Charts (needs the widget
// application).
void InstallChartPainter();

} // namespace kirvo::ui
