// plot_picture.cpp — zoral-plot-picture: renders a plot data file of the ogl form (as "get_ogl_plot"
// writes it) to a PNG with a plain software rasteriser: an oblique parallel view, faces filled with
// their corner colours far to near, then the polylines (alternate-set lines dashed) and labels.
//
//   zoral-plot-picture plot.ogl picture.png [azimuth-degrees elevation-degrees]
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

namespace {

// Position in plot coordinates, colour parts meant for 0 to 1 (clamped when drawn), and the two
// integers by which read_plot groups points into shapes.
struct Point {
    double x, y, z;
    float r, g, b;
    int code, flag;
};

// A non-empty label makes this a text at its single point; otherwise face chooses between a filled
// polygon and a polyline, and alternate affects polylines only.
struct Shape {
    std::vector<Point> p;
    bool face = false, alternate = false;
    std::string label;
};

// One line of the fixed-column form, or false when it is not one.
bool parse_line(const std::string& line, Point& p)
{
    // Six numbers of 14 columns and two integers of 4 make 6 * 14 + 2 * 4 = 92 columns, so the
    // code starts at column 84 and the flag at 88, counted from 0. Longer lines pass and the rest
    // is ignored.
    if (line.size() < 92)
        return false;
    double v[6];
    for (int i = 0; i < 6; ++i) {
        try {
            // std::stod skips leading blanks but throws on a blank field or a number out of range;
            // the catch turns both into a rejected line.
            v[i] = std::stod(line.substr(static_cast<std::size_t>(14 * i), 14));
        } catch (...) {
            return false;
        }
    }
    try {
        p.code = std::stoi(line.substr(84, 4));
        p.flag = std::stoi(line.substr(88, 4));
    } catch (...) {
        return false;
    }
    p.x = v[0], p.y = v[1], p.z = v[2];
    p.r = static_cast<float>(v[3]), p.g = static_cast<float>(v[4]), p.b = static_cast<float>(v[5]);
    return true;
}

// A failure fills error and returns no shapes. A valid file without points also returns none, so
// the caller must test error and not the vector.
std::vector<Shape> read_plot(const std::string& file, std::string& error)
{
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line) || line.rfind("KAVRO-XYZ_PLOT-V2.0", 0) != 0) {
        error = file + ": not a plot data file (first line must be KAVRO-XYZ_PLOT-V2.0)";
        return {};
    }
    std::vector<Shape> shapes;
    int number = 1;
    while (std::getline(in, line)) {
        ++number;
        Point p{};
        if (!parse_line(line, p)) {
            error = file + ":" + std::to_string(number) + ": not a plot data line";
            return {};
        }
        // Code 50 ends the plot and whatever follows is not read; the end of the file does the
        // same.
        if (p.code == 50)
            break;
        if (p.flag == -1) {  // a label point: the next line holds its text
            Shape s;
            s.p.push_back(p);
            std::getline(in, s.label);
            ++number;
            shapes.push_back(s);
            continue;
        }
        // Codes 3, 13 and 33 open a shape and other codes extend the last one: 13, 12, 12, 33
        // gives a dashed line of three points and then a new face. A point after a label opens a
        // shape whatever its code, so that it does not join the text.
        const bool starts = p.code == 3 || p.code == 13 || p.code == 33;
        if (starts || shapes.empty() || !shapes.back().label.empty()) {
            Shape s;
            s.face = p.code >= 30;
            s.alternate = p.code == 13 || p.code == 12;
            shapes.push_back(s);
        }
        shapes.back().p.push_back(p);
    }
    return shapes;
}

}  // namespace

// Exits with 2 for a wrong argument count, 1 for an unreadable plot or an unwritable picture, and
// 0 otherwise. The angles come as a pair or not at all.
int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5) {
        std::cerr << "usage: zoral-plot-picture plot.ogl picture.png [azimuth elevation]\n";
        return 2;
    }
    // The platform is chosen when QGuiApplication is constructed, so this must come first;
    // offscreen needs no display. The application object itself is needed for drawing text.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::string error;
    const std::vector<Shape> shapes = read_plot(argv[1], error);
    if (!error.empty()) {
        std::cerr << error << "\n";
        return 1;
    }
    const double pi = 3.14159265358979323846;
    const double az = (argc == 5 ? std::atof(argv[3]) : 35.0) * pi / 180.0;
    const double el = (argc == 5 ? std::atof(argv[4]) : 25.0) * pi / 180.0;
    // The horn axis (z) runs left to right; y is up before the view turns.
    const std::array<double, 3> right{std::sin(az), 0.0, std::cos(az)};
    // right and up are unit vectors at right angles for any pair of angles, so lengths in the
    // picture plane are not distorted. With both angles 0 they are the z and y axes.
    const std::array<double, 3> up{-std::sin(el) * std::cos(az), std::cos(el), std::sin(el) * std::sin(az)};
    const std::array<double, 3> towards{std::cos(el) * std::cos(az), std::sin(el), -std::cos(el) * std::sin(az)};
    auto dot = [](const std::array<double, 3>& a, const Point& p) { return a[0] * p.x + a[1] * p.y + a[2] * p.z; };

    // The bounds start inverted so that the first point replaces all four. Label points count too,
    // but not the width of their text.
    double x0 = std::numeric_limits<double>::max(), x1 = -x0, y0 = x0, y1 = -x0;
    for (const Shape& s : shapes)
        for (const Point& p : s.p) {
            x0 = std::min(x0, dot(right, p)), x1 = std::max(x1, dot(right, p));
            y0 = std::min(y0, dot(up, p)), y1 = std::max(y1, dot(up, p));
        }
    const int width = 1000, height = 750, margin = 40;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Without any extent on the screen, as with one lone label, there is nothing to scale: a blank
    // white picture is written and the run succeeds.
    if (shapes.empty() || !(x1 > x0 || y1 > y0)) {
        if (!image.save(argv[2])) {
            std::cerr << argv[2] << ": cannot write the picture\n";
            return 1;
        }
        return 0;
    }
    // One scale for both directions keeps the proportions: extents of 100 by 50 give the smaller
    // of 920 / 100 = 9.2 and 670 / 50 = 13.4. The 1e-12 avoids a division by zero when one extent
    // is flat, and the other then decides.
    const double scale =
        std::min((width - 2 * margin) / std::max(x1 - x0, 1e-12), (height - 2 * margin) / std::max(y1 - y0, 1e-12));
    // Image rows grow downwards, so the height is subtracted: the lowest point lands on row 750 -
    // 40 = 710.
    auto screen = [&](const Point& p) {
        return QPointF(margin + (dot(right, p) - x0) * scale, height - margin - (dot(up, p) - y0) * scale);
    };

    std::vector<const Shape*> faces;
    for (const Shape& s : shapes)
        if (s.face && s.p.size() >= 3)
            faces.push_back(&s);
    // The mean over the corners makes faces with different corner counts comparable. Only faces
    // with three or more points get here, so the divisor is never 0.
    auto depth = [&](const Shape* s) {
        double d = 0;
        for (const Point& p : s->p)
            d += dot(towards, p);
        return d / static_cast<double>(s->p.size());
    };
    // Faces are painted in this order, each covering those before it; the stable sort leaves faces
    // of equal depth in file order.
    std::stable_sort(faces.begin(), faces.end(), [&](const Shape* a, const Shape* b) { return depth(a) < depth(b); });

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Shape* f : faces) {
        QPolygonF polygon;
        float r = 0, g = 0, b = 0;
        for (const Point& p : f->p) {
            polygon << screen(p);
            r += p.r, g += p.g, b += p.b;
        }
        const float n = static_cast<float>(f->p.size());
        QColor colour = QColor::fromRgbF(std::clamp(r / n, 0.0f, 1.0f), std::clamp(g / n, 0.0f, 1.0f),
                                         std::clamp(b / n, 0.0f, 1.0f));
        // The flag of the first corner decides for the whole face.
        if (f->p.front().flag == 1)
            colour.setAlphaF(0.35);  // drawn see-through by the GUI
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPolygon(polygon);
    }
    // A second pass after all the faces keeps lines and labels on top, even where a face would
    // hide them.
    for (const Shape& s : shapes) {
        if (s.face)
            continue;
        if (!s.label.empty()) {
            painter.setPen(Qt::black);
            painter.drawText(screen(s.p.front()) + QPointF(4, -4), QString::fromStdString(s.label));
            continue;
        }
        // The first point's colour serves for the whole polyline.
        QPen pen(QColor::fromRgbF(std::clamp(s.p.front().r, 0.0f, 1.0f), std::clamp(s.p.front().g, 0.0f, 1.0f),
                                  std::clamp(s.p.front().b, 0.0f, 1.0f)));
        if (s.alternate)
            pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        QPolygonF line;
        for (const Point& p : s.p)
            line << screen(p);
        painter.drawPolyline(line);
    }
    // Painting must be finished before the image is saved. The format follows from the suffix of
    // the file name, so an unknown suffix fails like an unwritable path.
    painter.end();
    if (!image.save(argv[2])) {
        std::cerr << argv[2] << ": cannot write the picture\n";
        return 1;
    }
    return 0;
}
