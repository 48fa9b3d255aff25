// Drawing on cairo: a picture saved as PNG, and panels with axes, ticks,
// units, series, markers and a text box.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kavrel::analysis::plot {

struct Colour {
    double r, g, b;
};
inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kGrid{0.86, 0.86, 0.86};
inline constexpr Colour kTrace{0.12, 0.35, 0.70};
inline constexpr Colour kFundamental{0.85, 0.10, 0.10};
inline constexpr Colour kHarmonic{0.90, 0.50, 0.00};
inline constexpr Colour kSpur{0.55, 0.10, 0.65};
inline constexpr Colour kSecond{0.10, 0.55, 0.20};
// One colour per channel, repeating.
Colour channel_colour(int channel);

class Picture {
public:
    Picture(int width, int height);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    cairo_t* context() { return cr_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // A title across the top of the picture.
    void heading(const std::string& text);
    // Written to a temporary name and renamed.
    void save(const std::string& path);

private:
    int width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

struct Axis {
    double lo, hi;
    std::string label;
    bool log10 = false;  // ticks at decades; values given as log10
};

// A frequency axis's unit: values divided by `scale` read in `unit`.
struct Unit {
    double scale;
    std::string name;
};
Unit frequency_unit(double max_hz, bool cycles_per_sample);
Unit time_unit(double max_seconds, bool in_samples);

class Panel {
public:
    // The panel fills x, y, w, h of the picture; the plot area sits inside margins.
    Panel(Picture& picture, double x, double y, double w, double h, Axis x_axis, Axis y_axis, std::string title);

    double px(double x) const;
    double py(double y) const;
    double left() const { return left_; }
    double top() const { return top_; }
    double plot_width() const { return width_; }
    double plot_height() const { return height_; }

    // Background, grid, ticks with labels, axis labels, title, border.
    void frame();
    // count points (x_of(i), y_of(i)); beyond two points per pixel column,
    // each column is drawn as the span of its points, so no peak is lost.
    void series(size_t count, const std::function<double(size_t)>& x_of, const std::function<double(size_t)>& y_of,
                Colour colour, double line_width = 1.2);
    // A labelled marker at a data point (clipped to the plot area). The label
    // sits above it, centred, or with `anchor` 0 starting / 1 ending there.
    void marker(double x, double y, Colour colour, const std::string& label, double anchor = -1);
    // Lines of text in a box at the top right of the plot area (monospace).
    void text_box(const std::vector<std::string>& lines, bool right = true);
    void rectangle(double x0, double y0, double x1, double y1, Colour colour, double line_width);

private:
    void clip();
    cairo_t* cr_;
    double x_, y_, w_, h_;
    double left_, top_, width_, height_;
    Axis xa_, ya_;
    std::string title_;
};

// Tick positions covering lo .. hi at a 1-2-5 step, about `target` of them.
std::vector<double> ticks(double lo, double hi, int target);
std::string tick_text(double value, double step);

// Text drawn with its anchor at (x, y): ax, ay in 0 .. 1 (0 left/top).
void draw_text(cairo_t* cr, const std::string& text, double x, double y, double ax, double ay, double size,
               bool bold = false, double angle = 0);

}  // namespace kavrel::analysis::plot
