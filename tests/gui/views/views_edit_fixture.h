// views_edit_fixture.h — the 2D view's editing tests: a horn of two sections and the view over it
// at a fixed size, with clicks and drags sent as a user makes them.
#pragma once
#include "HornWidgetGL.h"
#include "geometry/geometry_fixtures.h"

#include <QApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace views_test {

using namespace geometry_test;

// A horn of two linear sections: 10 -> 20 mm over 100 mm, then 20 -> 30 mm over 100 mm; the
// aperture at z = 0, so the joint sits at (-100 mm, 20 mm).
struct TwoSections {
    TwoSections()
    {
        p1 = profile("linear_profile", 10, 20, 100, 2, "p1");
        p2 = profile("linear_profile", 20, 30, 100, 2, "p2");
        horn = zoral::geometry::Horn::create(nullptr, combined({section("smooth_walled_section", p1, 2, "s1"),
                                                                section("smooth_walled_section", p2, 2, "s2")}));
    }
    // Every dimension of both profiles, in metres, by "profile.attribute".
    std::map<std::string, double> dimensions() const
    {
        std::map<std::string, double> out;
        for (const auto& [name, p] : {std::pair{"p1", p1}, std::pair{"p2", p2}})
            for (const char* a : {"input_radius", "output_radius", "length"})
                out[std::string(name) + "." + a] = zoral::geometry::members::unitOf(p, a).value();
        return out;
    }
    zoral::link::ClassBasePtr p1, p2;
    zoral::geometry::HornPtr horn;
};

inline zoral::kavro::UnnnnPoint at(double zMm, double rMm) { return zoral::kavro::UnnnnPoint(mm(zMm), mm(rMm)); }

// The view at a fixed size over the fixture horn, its edits on a stack of the test's own.
struct EditView : ::testing::Test {
    EditView()
    {
        view.resize(500, 300);
        QResizeEvent resize(QSize(500, 300), QSize());
        QApplication::sendEvent(&view, &resize);
        view.setUndoStack(&stack);
        view.setObject(fixture.horn);
    }
    QPoint pixel(double zMm, double rMm) const { return view.window().toPixel(zMm / 1000, rMm / 1000).toPoint(); }
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, p, view.mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    }
    void click(QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, p, button);
        mouse(QEvent::MouseButtonRelease, p, button);
    }
    void drag(QPoint from, QPoint to)
    {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, (from + to) / 2);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to);
    }
    TwoSections fixture;
    QUndoStack stack;
    zoral::views::HornWidgetGL view;
};

}  // namespace views_test
