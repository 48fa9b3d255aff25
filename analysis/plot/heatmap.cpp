// A heat map of a 2-D grid (eye scans: phase across, voltage step up).
#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/error.h"
#include "analysis/plot/canvas.h"
#include "analysis/plot/pictures.h"

namespace kavrel::analysis::plot {

namespace {

// Perceptually even, readable in grey: dark (few errors) to bright (many).
Colour colour_of(double t) {
    static constexpr Colour stops[] = {
        {0.267, 0.005, 0.329}, {0.229, 0.322, 0.545}, {0.128, 0.567, 0.551}, {0.369, 0.789, 0.383}, {0.993, 0.906, 0.144}};
    // Scaled to 0 .. 4, one unit for each gap between the five stops: 0.6 becomes 2.4, which is
    // 0.4 of the way from the third stop to the fourth.
    t = std::clamp(t, 0.0, 1.0) * 4;
    // Held to 3, so that t = 1 blends fully into the last stop and i + 1 stays inside the table.
    const size_t i = std::min<size_t>(static_cast<size_t>(t), 3);
    const double f = t - static_cast<double>(i);
    const Colour a = stops[i], b = stops[i + 1];
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

std::string text_or(const char* text, const char* otherwise) { return text && *text ? text : otherwise; }

}  // namespace

// Values are read row by row, and row 0 is drawn at the bottom because y grows upwards on the
// panel.
void heatmap_picture(const std::string& png, const double* values, int32_t columns, int32_t rows,
                     const kavrel_heatmap_options& o) {
    require(values != nullptr, "no values given");
    require(columns >= 1 && rows >= 1 && columns <= 100000 && rows <= 100000,
            "a heat map needs 1 .. 100000 columns and rows");
    require(std::isfinite(o.x_step) && o.x_step > 0 && std::isfinite(o.y_step) && o.y_step > 0 &&
                std::isfinite(o.x_first) && std::isfinite(o.y_first),
            "the heat map's axis steps must be positive numbers");
    require(!o.log_scale || (std::isfinite(o.floor) && o.floor > 0), "a log scale needs a positive floor");
    const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    std::vector<double> mapped(cells);
    for (size_t i = 0; i < cells; ++i) {
        if (!std::isfinite(values[i]) || (o.log_scale && values[i] < 0))
            fail(KAVREL_ANALYSIS_BAD_SAMPLES, "heat map value " + std::to_string(i) + " is not a usable number");
        // Zero has no logarithm, so it is lifted to the floor: with a floor of 1e-9 an empty cell
        // maps to -9. Negative values were refused above.
        mapped[i] = o.log_scale ? std::log10(std::max(values[i], o.floor)) : values[i];
    }
    double lo = *std::min_element(mapped.begin(), mapped.end());
    double hi = *std::max_element(mapped.begin(), mapped.end());
    // A log scale is widened to whole decades, -8.7 .. -2.3 becoming -9 .. -2, so the bar's marks
    // can start at lo and fall on powers of ten.
    if (o.log_scale) lo = std::floor(lo), hi = std::ceil(hi);
    // A flat grid would divide by zero below; with this its cells take the darkest colour.
    if (!(hi > lo)) hi = lo + 1;

    constexpr int kWidth = 1400, kHeight = 900, kBar = 170;
    Picture picture(kWidth, kHeight);
    // x_first and y_first are cell centres, so the axes reach half a step further: 64 columns from
    // 0 at step 1 span -0.5 .. 63.5.
    const double x0 = o.x_first - o.x_step / 2, x1 = o.x_first + (columns - 0.5) * o.x_step;
    const double y0 = o.y_first - o.y_step / 2, y1 = o.y_first + (rows - 0.5) * o.y_step;
    Panel panel(picture, 0, 0, kWidth - kBar, kHeight, {x0, x1, text_or(o.x_label, "x")},
                {y0, y1, text_or(o.y_label, "y")}, text_or(o.title, "heat map"));
    panel.frame();
    cairo_t* cr = picture.context();
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            const Colour colour = colour_of((mapped[static_cast<size_t>(r) * columns + c] - lo) / (hi - lo));
            const double cx = o.x_first + c * o.x_step, cy = o.y_first + r * o.y_step;
            // Rounded outwards to whole pixels. Neighbours may overlap, but no background shows
            // through between them.
            const double left = std::floor(panel.px(cx - o.x_step / 2)), right = std::ceil(panel.px(cx + o.x_step / 2));
            const double top = std::floor(panel.py(cy + o.y_step / 2)), bottom = std::ceil(panel.py(cy - o.y_step / 2));
            cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
            cairo_rectangle(cr, left, top, right - left, bottom - top);
            cairo_fill(cr);
        }
    if (o.has_mark) {
        // The corners may come in either order and outside the grid; they are sorted, then clamped
        // to existing cells.
        const int32_t c0 = std::clamp(std::min(o.mark_column0, o.mark_column1), 0, columns - 1);
        const int32_t c1 = std::clamp(std::max(o.mark_column0, o.mark_column1), 0, columns - 1);
        const int32_t r0 = std::clamp(std::min(o.mark_row0, o.mark_row1), 0, rows - 1);
        const int32_t r1 = std::clamp(std::max(o.mark_row0, o.mark_row1), 0, rows - 1);
        // The frame runs round the outer edges of the marked cells: columns 2 to 5 cover 1.5 ..
        // 5.5 steps.
        const double mx0 = o.x_first + (c0 - 0.5) * o.x_step, mx1 = o.x_first + (c1 + 0.5) * o.x_step;
        const double my0 = o.y_first + (r0 - 0.5) * o.y_step, my1 = o.y_first + (r1 + 0.5) * o.y_step;
        // The wider white line under the red one leaves a white rim, so the frame shows on dark
        // and bright cells.
        panel.rectangle(mx0, my0, mx1, my1, {1, 1, 1}, 4);
        panel.rectangle(mx0, my0, mx1, my1, {0.85, 0.1, 0.1}, 2);
        cairo_set_source_rgb(cr, 1, 1, 1);
        draw_text(cr, "opening", (panel.px(mx0) + panel.px(mx1)) / 2, panel.py(my1) - 6, 0.5, 1, 15, true);
    }
    // The cells have covered the border drawn by frame, so it is drawn again.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, panel.left() + 0.5, panel.top() + 0.5, panel.plot_width(), panel.plot_height());
    cairo_stroke(cr);

    // Colour bar with its scale.
    const double bx = kWidth - kBar + 20, bw = 28, by = panel.top(), bh = panel.plot_height();
    for (int i = 0; i < static_cast<int>(bh); ++i) {
        // Row 0 of the bar is its top and takes the colour of hi. The strips are 1.5 high to
        // overlap the next and leave no seams.
        const Colour colour = colour_of(1 - i / bh);
        cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
        cairo_rectangle(cr, bx, by + i, bw, 1.5);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, bx + 0.5, by + 0.5, bw, bh);
    cairo_stroke(cr);
    const auto marks = o.log_scale ? [&] {
        std::vector<double> decades;
        // Whole decades only, at most about nine marks: a span of 7 marks every decade, a span of
        // 12 every second one.
        const double step = std::max(1.0, std::ceil((hi - lo) / 8));
        for (double d = lo; d <= hi + 1e-9; d += step) decades.push_back(d);
        return decades;
    }()
                                   : ticks(lo, hi, 8);
    const double mark_step = marks.size() > 1 ? marks[1] - marks[0] : 1;
    for (double m : marks) {
        // The same linear scale as the bar's colours, with lo at the bottom, so a mark sits beside
        // its own colour.
        const double y = by + bh - (m - lo) / (hi - lo) * bh;
        cairo_move_to(cr, bx + bw, std::round(y) + 0.5);
        cairo_line_to(cr, bx + bw + 6, std::round(y) + 0.5);
        cairo_stroke(cr);
        draw_text(cr, o.log_scale ? "1e" + tick_text(m, 1) : tick_text(m, mark_step), bx + bw + 9, y, 0, 0.5, 14);
    }
    const std::string value_label = text_or(o.value_label, "value");
    draw_text(cr, o.log_scale ? value_label + " (log)" : value_label, bx + bw / 2, by - 12, 0.5, 1, 15, true);
    picture.save(png);
}

}  // namespace kavrel::analysis::plot
