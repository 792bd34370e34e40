/*
 * Draws a report's bar chart with Qt Charts into whatever painter the report engine supplies. A
 * chart with one bar set is built from the data's values, labels, colour and title, placed in a
 * temporary graphics scene and rendered into the target rectangle. InstallChartPainter registers
 * this painter with the report engine, and only does so under a widget application.
 */
#include "ui/report/reportcharts.h"

#include "report/render/reportrender.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QPainter>
#include <QValueAxis>

namespace kirvo::ui {

namespace {

void PaintQtChart(QPainter& painter, const QRectF& rect, const report::ChartData& data)
{
    // Qt Charts lays its chart out in scene units; the chart is made at a
    // screen-like size and scaled into the target rectangle.
    const QSizeF logical(std::max(200.0, rect.width() / std::max(1.0, rect.width() / 900.0)),
                         std::max(150.0, rect.height() / std::max(1.0, rect.width() / 900.0)));
    auto* chart = new QChart;
    chart->setTitle(data.title);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundVisible(false);
    auto* set = new QBarSet(data.title);
    set->setColor(QColor::fromRgba(data.barColor));
    for (double v : data.values)
        *set << v;
    auto* series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto* axisX = new QBarCategoryAxis;
    axisX->append(data.labels);
    // With more than eight categories the labels are turned upright so they do not overlap.
    axisX->setLabelsAngle(data.labels.size() > 8 ? -90 : 0);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto* axisY = new QValueAxis;
    double top = 0;
    for (double v : data.values)
        top = std::max(top, v);
    // Five percent of headroom goes above the tallest bar; when no value is above zero, the axis
    // runs from 0 to 1.
    axisY->setRange(0, top > 0 ? top * 1.05 : 1);
    axisY->applyNiceNumbers();
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);

    QGraphicsScene scene;
    // The scene takes ownership of the chart, together with its series, set and axes, and deletes
    // them when it goes out of scope at the end of this function.
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), logical));
    scene.setSceneRect(QRectF(QPointF(0, 0), logical));
    // KeepAspectRatio keeps bars and text undistorted when the rectangle's proportions differ from
    // the logical size.
    scene.render(&painter, rect, scene.sceneRect(), Qt::KeepAspectRatio);
}

} // namespace

void InstallChartPainter()
{
    // Qt Charts needs a widget application; under a plain core or GUI application no painter is
    // installed.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    report::SetChartPainter(PaintQtChart);
}

} // namespace kirvo::ui
