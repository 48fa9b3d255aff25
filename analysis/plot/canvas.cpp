/*
 * Draws charts in pixels on a cairo image and writes it out as PNG. Picture owns the surface and
 * its context; a Panel borrows that context, so it must not outlive its Picture, and maps data to
 * pixels with px and py. frame paints the plot area white, so it has to come before the series,
 * markers and boxes of the same panel. Colour, line width and path live in the shared context,
 * which is why methods set what they need or save and restore it.
 */
#include "analysis/plot/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/error.h"
#include "analysis/files/atomic_file.h"

namespace kavrel::analysis::plot {

namespace {

constexpr double kLeftMargin = 95, kRightMargin = 30, kTopMargin = 48, kBottomMargin = 70;
constexpr double kTickFont = 15, kLabelFont = 17, kTitleFont = 19;

void set_colour(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// Cairo is C code, so no exception may pass through it. A failed write becomes a status, which
// makes the PNG call in save fail.
cairo_status_t write_to_file(void* closure, const unsigned char* data, unsigned int length) {
    try {
        static_cast<AtomicFile*>(closure)->write(data, length);
        return CAIRO_STATUS_SUCCESS;
    } catch (...) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
}

}  // namespace

Colour channel_colour(int channel) {
    static constexpr Colour colours[] = {{0.12, 0.35, 0.70}, {0.85, 0.33, 0.10}, {0.20, 0.60, 0.25}, {0.55, 0.25, 0.65}};
    // The cast keeps a negative channel in range: -1 becomes the largest size_t, whose remainder
    // by 4 is 3.
    return colours[static_cast<size_t>(channel) % 4];
}

Picture::Picture(int width, int height) : width_(width), height_(height) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cr_ = cairo_create(surface_);
    // A failed surface yields a context in an error state, not null, so one check covers both
    // calls. Both are released here because the destructor does not run for an object whose
    // constructor fails.
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
        fail(KAVREL_ANALYSIS_INTERNAL, "cannot make a " + std::to_string(width) + " x " + std::to_string(height) +
                                           " drawing surface");
    }
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
}

Picture::~Picture() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Picture::heading(const std::string& text) {
    if (text.empty()) return;
    set_colour(cr_, kBlack);
    draw_text(cr_, text, width_ / 2.0, 12, 0.5, 0, 22, true);
}

void Picture::save(const std::string& path) {
    cairo_surface_flush(surface_);
    AtomicFile file(path);
    // A failure leaves before the rename below, so the file gets its final name only once the PNG
    // is complete.
    if (cairo_surface_write_to_png_stream(surface_, write_to_file, &file) != CAIRO_STATUS_SUCCESS)
        fail(KAVREL_ANALYSIS_FILE_ERROR, "cannot write the picture " + path);
    file.rename();
}

// The largest value picks the unit for the whole axis: 2.5e6 gives MHz and reads 2.5.
Unit frequency_unit(double max_hz, bool cycles_per_sample) {
    if (cycles_per_sample) return {1, "cycles/sample"};
    if (max_hz >= 1e9) return {1e9, "GHz"};
    if (max_hz >= 1e6) return {1e6, "MHz"};
    if (max_hz >= 1e3) return {1e3, "kHz"};
    return {1, "Hz"};
}

Unit time_unit(double max_seconds, bool in_samples) {
    if (in_samples) return {1, "samples"};
    if (max_seconds >= 1) return {1, "s"};
    if (max_seconds >= 1e-3) return {1e-3, "ms"};
    if (max_seconds >= 1e-6) return {1e-6, "\u00b5s"};
    return {1e-9, "ns"};
}

std::vector<double> ticks(double lo, double hi, int target) {
    std::vector<double> out;
    if (!(hi > lo) || !std::isfinite(lo) || !std::isfinite(hi)) return out;
    const double rough = (hi - lo) / target;
    const double decade = std::pow(10, std::floor(std::log10(rough)));
    // Takes the first of 1, 2, 5 or 10 decades that is not below the rough step. For 0 .. 37 and a
    // target of 8, rough is 4.625 and the decade 1, so the step is 5 and the ticks are 0, 5 .. 35.
    double step = decade;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * decade >= rough) {
            step = m * decade;
            break;
        }
    // The small slack keeps a last tick that rounding has pushed just past hi. Values next to zero
    // are set to 0.0, so no label reads "-0".
    for (double t = std::ceil(lo / step) * step; t <= hi + step * 1e-9; t += step)
        out.push_back(std::fabs(t) < step * 1e-9 ? 0.0 : t);
    return out;
}

std::string tick_text(double value, double step) {
    // A step of 0.05 has a logarithm of about -1.3 and gets 2 decimals, a step of 5 gets none. The
    // 1e-9 keeps a step a hair below 0.1 from gaining a digit. The step must be positive.
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", std::min(decimals, 9), value);
    return text;
}

// Draws in the context's current colour, so callers set that first.
void draw_text(cairo_t* cr, const std::string& text, double x, double y, double ax, double ay, double size, bool bold,
               double angle) {
    cairo_save(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // Moved before it is turned, so the text rotates about its anchor.
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    // Anchored on the advance width and the cap height, so labels line up.
    const double cap = 0.72 * size;
    // The baseline sits below the anchor by the part of the cap height that ay leaves: at size 20
    // that is 14.4 pixels for ay 0, 7.2 for 0.5 and none for 1.
    cairo_move_to(cr, -e.x_advance * ax, cap * (1 - ay));
    cairo_show_text(cr, text.c_str());
    cairo_new_path(cr);  // the next shape starts afresh, not from the text's end
    cairo_restore(cr);
}

Panel::Panel(Picture& picture, double x, double y, double w, double h, Axis x_axis, Axis y_axis, std::string title)
    : cr_(picture.context()), x_(x), y_(y), w_(w), h_(h), xa_(std::move(x_axis)), ya_(std::move(y_axis)),
      title_(std::move(title)) {
    left_ = x_ + kLeftMargin;
    top_ = y_ + kTopMargin;
    width_ = w_ - kLeftMargin - kRightMargin;
    height_ = h_ - kTopMargin - kBottomMargin;
    // An empty range would make px and py divide by zero. The y range is centred on its value, so
    // a constant 3 runs through the middle of 2.5 .. 3.5.
    if (!(xa_.hi > xa_.lo)) xa_.hi = xa_.lo + 1;
    if (!(ya_.hi > ya_.lo)) {
        ya_.lo -= 0.5;
        ya_.hi = ya_.lo + 1;
    }
}

double Panel::px(double x) const { return left_ + (x - xa_.lo) / (xa_.hi - xa_.lo) * width_; }
// Turned over, as cairo's y grows downwards: ya_.hi lands on top_. Neither mapping clamps, so
// values off the axis fall outside the plot area.
double Panel::py(double y) const { return top_ + height_ - (y - ya_.lo) / (ya_.hi - ya_.lo) * height_; }

void Panel::frame() {
    cairo_t* cr = cr_;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, left_, top_, width_, height_);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1);
    const auto xt = ticks(xa_.lo, xa_.hi, 10);
    const auto yt = ticks(ya_.lo, ya_.hi, 8);
    const double xstep = xt.size() > 1 ? xt[1] - xt[0] : 1;
    const double ystep = yt.size() > 1 ? yt[1] - yt[0] : 1;
    for (double t : xt) {
        set_colour(cr, kGrid);
        // The half pixel puts a one-pixel line on pixel centres; on a whole coordinate it would
        // smear over two.
        cairo_move_to(cr, std::round(px(t)) + 0.5, top_);
        cairo_line_to(cr, std::round(px(t)) + 0.5, top_ + height_);
        cairo_stroke(cr);
        set_colour(cr, kBlack);
        cairo_move_to(cr, std::round(px(t)) + 0.5, top_ + height_);
        cairo_line_to(cr, std::round(px(t)) + 0.5, top_ + height_ + 6);
        cairo_stroke(cr);
        // Positions on a log axis are exponents already, so a tick at 3 reads 1e3.
        draw_text(cr, xa_.log10 ? "1e" + tick_text(t, 1) : tick_text(t, xstep), px(t), top_ + height_ + 9, 0.5, 0,
                  kTickFont);
    }
    for (double t : yt) {
        set_colour(cr, kGrid);
        cairo_move_to(cr, left_, std::round(py(t)) + 0.5);
        cairo_line_to(cr, left_ + width_, std::round(py(t)) + 0.5);
        cairo_stroke(cr);
        set_colour(cr, kBlack);
        cairo_move_to(cr, left_ - 6, std::round(py(t)) + 0.5);
        cairo_line_to(cr, left_, std::round(py(t)) + 0.5);
        cairo_stroke(cr);
        draw_text(cr, ya_.log10 ? "1e" + tick_text(t, 1) : tick_text(t, ystep), left_ - 9, py(t), 1, 0.5, kTickFont);
    }
    set_colour(cr, kBlack);
    cairo_rectangle(cr, left_ + 0.5, top_ + 0.5, width_, height_);
    cairo_stroke(cr);
    draw_text(cr, xa_.label, left_ + width_ / 2, top_ + height_ + 36, 0.5, 0, kLabelFont);
    draw_text(cr, ya_.label, x_ + 18, top_ + height_ / 2, 0.5, 0, kLabelFont, false, -M_PI / 2);
    draw_text(cr, title_, left_ + width_ / 2, y_ + 14, 0.5, 0, kTitleFont, true);
}

// A clip can only shrink until cairo_restore, so callers wrap this in a save and restore.
void Panel::clip() {
    cairo_rectangle(cr_, left_, top_, width_, height_);
    cairo_clip(cr_);
}

void Panel::series(size_t count, const std::function<double(size_t)>& x_of, const std::function<double(size_t)>& y_of,
                   Colour colour, double line_width) {
    if (count == 0) return;
    cairo_save(cr_);
    clip();
    set_colour(cr_, colour);
    cairo_set_line_width(cr_, line_width);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    const size_t columns = static_cast<size_t>(width_);
    // A plot 1000 pixels wide joins up to 2000 points directly; above that it draws one span per
    // column.
    if (count <= 2 * columns) {
        for (size_t i = 0; i < count; ++i) {
            const double x = px(x_of(i)), y = py(y_of(i));
            if (i == 0)
                cairo_move_to(cr_, x, y);
            else
                cairo_line_to(cr_, x, y);
        }
        cairo_stroke(cr_);
    } else {
        // Span per pixel column, joined column to column.
        size_t i = 0;
        bool first = true;
        while (i < count) {
            // Neighbouring points that share a pixel column become one line from their highest to
            // their lowest value, so a single-sample peak survives. This relies on x_of not
            // decreasing, as only consecutive points are grouped.
            const double column = std::floor(px(x_of(i)));
            double lo = y_of(i), hi = lo;
            size_t j = i + 1;
            while (j < count && std::floor(px(x_of(j))) == column) {
                lo = std::min(lo, y_of(j));
                hi = std::max(hi, y_of(j));
                ++j;
            }
            if (first)
                cairo_move_to(cr_, column + 0.5, py(hi));
            else
                cairo_line_to(cr_, column + 0.5, py(hi));
            cairo_line_to(cr_, column + 0.5, py(lo));
            first = false;
            i = j;
        }
        // Replaces line_width, since the spans lie one pixel apart.
        cairo_set_line_width(cr_, 1);
        cairo_stroke(cr_);
    }
    cairo_restore(cr_);
}

void Panel::marker(double x, double y, Colour colour, const std::string& label, double anchor) {
    // A value beyond the y range is still marked, held 4 pixels inside the edge; one beyond the x
    // range is dropped.
    const double cx = px(x), cy = std::clamp(py(y), top_ + 4, top_ + height_ - 4);
    if (cx < left_ || cx > left_ + width_) return;
    set_colour(cr_, colour);
    cairo_set_line_width(cr_, 2);
    // Without this the arc would be joined by a line to any point left in the path.
    cairo_new_path(cr_);
    cairo_arc(cr_, cx, cy, 6, 0, 2 * M_PI);
    cairo_stroke(cr_);
    // Labels stay inside the plot: above the marker, shifted in from the edges.
    if (anchor < 0) anchor = cx > left_ + width_ - 60 ? 1.0 : (cx < left_ + 60 ? 0.0 : 0.5);
    draw_text(cr_, label, cx, std::max(cy - 10, top_ + 16), anchor, 1, 14, true);
}

void Panel::text_box(const std::vector<std::string>& lines, bool right) {
    if (lines.empty()) return;
    cairo_save(cr_);
    cairo_select_font_face(cr_, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, 15);
    double widest = 0;
    for (const auto& line : lines) {
        cairo_text_extents_t e;
        cairo_text_extents(cr_, line.c_str(), &e);
        widest = std::max(widest, e.x_advance);
    }
    const double pad = 10, step = 20;
    // Each line takes 20 pixels, so five lines make a box 110 high. The font is set before
    // measuring, because the extents depend on it.
    const double box_w = widest + 2 * pad, box_h = step * static_cast<double>(lines.size()) + pad;
    const double bx = right ? left_ + width_ - box_w - 10 : left_ + 10, by = top_ + 10;
    cairo_set_source_rgba(cr_, 1, 1, 1, 0.88);
    cairo_rectangle(cr_, bx, by, box_w, box_h);
    cairo_fill_preserve(cr_);
    set_colour(cr_, {0.4, 0.4, 0.4});
    cairo_set_line_width(cr_, 1);
    cairo_stroke(cr_);
    set_colour(cr_, kBlack);
    for (size_t i = 0; i < lines.size(); ++i) {
        cairo_move_to(cr_, bx + pad, by + pad + step * static_cast<double>(i) + 13);
        cairo_show_text(cr_, lines[i].c_str());
    }
    cairo_restore(cr_);
}

void Panel::rectangle(double x0, double y0, double x1, double y1, Colour colour, double line_width) {
    cairo_save(cr_);
    clip();
    set_colour(cr_, colour);
    cairo_set_line_width(cr_, line_width);
    // y1 is the upper edge in data and so the smaller pixel y, which makes the height py(y0) -
    // py(y1).
    cairo_rectangle(cr_, px(x0), py(y1), px(x1) - px(x0), py(y0) - py(y1));
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

}  // namespace kavrel::analysis::plot
