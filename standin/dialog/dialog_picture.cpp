// The picture of a running dialog: the template's rectangles scaled from
// dialog units to pixels, each control drawn the way the host draws its
// kind, with the state the runtime keeps.
#include "standin/dialog/dialog_picture.h"

#include <algorithm>
#include <cmath>

#include "standin/console.h"
#include "standin/dialog/dialog_runtime.h"
#include "standin/svg_text.h"

namespace standin::dialog {
namespace {

// A rectangle in picture pixels, with the origin at the top left and y growing downwards.
struct Box {
    double x, y, w, h;
};

std::string N(double v) { return SvgNumber(v, 2); }

std::string RectAttributes(const Box& b) {
    return "x=\"" + N(b.x) + "\" y=\"" + N(b.y) + "\" width=\"" + N(std::max(0.0, b.w)) +
           "\" height=\"" + N(std::max(0.0, b.h)) + "\"";
}

// A caption as shown: "&x" underlines x (here: drops the '&'), "&&" is '&'.
std::u16string WithoutMnemonic(const std::u16string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skips the '&' and copies the next character unexamined, so "A&&B" gives "A&B" and
        // "&Open" gives "Open". A lone '&' at the very end has nothing to mark and is dropped by
        // the branch below.
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        else if (text[i] == u'&') continue;
        out += text[i];
    }
    return out;
}

const char* KindClass(ControlKind kind) {
    switch (kind) {
    case ControlKind::PushButton: return "button";
    case ControlKind::DefPushButton: return "button default";
    case ControlKind::CheckBox:
    case ControlKind::ManualCheckBox: return "checkbox";
    case ControlKind::RadioButton:
    case ControlKind::ManualRadioButton: return "radio";
    case ControlKind::GroupBox: return "groupbox";
    case ControlKind::Static: return "static";
    case ControlKind::Edit: return "edit";
    case ControlKind::ComboBox: return "combobox";
    case ControlKind::ListBox: return "listbox";
    case ControlKind::Other: break;
    }
    return "other";
}

class PictureWriter {
public:
    explicit PictureWriter(const TvUiDialogRuntime& rt)
        : rt_(rt), scale_(ScaleForFont(rt.dialogTemplate().fontSize)) {}
    std::string Write();

private:
    Box Place(const RcControl& c) const {
        return {1 + c.x * scale_.x, 1 + kCaptionPx + c.y * scale_.y, c.width * scale_.x,
                c.height * scale_.y};
    }
    double Baseline(const Box& b) const { return b.y + b.h / 2 + scale_.fontPx * 0.36; }
    std::string Text(double x, double y, const std::u16string& text, const char* anchor = "start",
                     const char* cls = nullptr) const {
        return std::string("<text") +
               (cls ? std::string(" class=\"") + cls + "\"" : std::string()) + " x=\"" + N(x) +
               "\" y=\"" + N(y) + "\" text-anchor=\"" + anchor + "\">" + SvgEscape(text) +
               "</text>\n";
    }
    std::string Clip(const Box& b) {
        const std::string id = "clip" + std::to_string(++clips_);
        out_ += "<clipPath id=\"" + id + "\"><rect " + RectAttributes(b) + "/></clipPath>\n";
        return " clip-path=\"url(#" + id + ")\"";
    }
    void Style();
    void Control(const DialogControl& c);
    void Button(const DialogControl& c, const Box& b);
    void CheckBox(const DialogControl& c, const Box& b);
    void Radio(const DialogControl& c, const Box& b);
    void Group(const DialogControl& c, const Box& b);
    void Static(const DialogControl& c, const Box& b);
    void Edit(const DialogControl& c, const Box& b);
    void Combo(const DialogControl& c, const Box& b);
    void List(const DialogControl& c, const Box& b);

    const TvUiDialogRuntime& rt_;
    DialogScale scale_;
    std::string out_;
    int clips_ = 0;
};

std::string PictureWriter::Write() {
    const RcDialog& t = rt_.dialogTemplate();
    const double w = t.width * scale_.x + 2, h = t.height * scale_.y + kCaptionPx + 2;
    out_ +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
        "width=\"" +
        N(w) + "\" height=\"" + N(h) + "\" viewBox=\"0 0 " + N(w) + " " + N(h) + "\">\n";
    out_ += "<title>" + SvgEscape(rt_.title()) + "</title>\n<desc>Dialog template " +
            std::to_string(t.id) + ", " + std::to_string(t.width) + " x " +
            std::to_string(t.height) + " dialog units; 1 unit = " + N(scale_.x) + " px across, " +
            N(scale_.y) + " px down</desc>\n";
    Style();
    out_ += "<rect class=\"window\" x=\"0.5\" y=\"0.5\" width=\"" + N(w - 1) + "\" height=\"" +
            N(h - 1) + "\"/>\n";
    out_ += "<rect class=\"captionbar\" x=\"1\" y=\"1\" width=\"" + N(w - 2) + "\" height=\"" +
            N(kCaptionPx) + "\"/>\n";
    out_ += Text(10, 1 + kCaptionPx / 2 + 4.5, rt_.title(), "start", "title");
    out_ += "<path class=\"close\" d=\"M" + N(w - 26) + " 11 l9 9 m0 -9 l-9 9\"/>\n";
    for (const auto& c : rt_.controls())
        if (c->visible()) Control(*c);
    out_ += "</svg>\n";
    return out_;
}

void PictureWriter::Style() {
    const RcDialog& t = rt_.dialogTemplate();
    // The template's font by name, with only the characters a CSS name needs.
    std::string font;
    for (char16_t c : t.fontName)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
            c == u' ' || c == u'-' || c == u'_')
            font += static_cast<char>(c);
    out_ += "<style>\ntext{font-family:" + (font.empty() ? std::string() : "'" + font + "',") +
            "sans-serif;font-size:" + N(scale_.fontPx) + "px;fill:#000000;white-space:pre}\n";
    out_ +=
        ".window{fill:#f0f0f0;stroke:#6d6d6d}\n.captionbar{fill:#ffffff}\n.title{font-size:12px}\n"
        ".close{stroke:#000000;stroke-width:1}\n.bounds{fill:none;stroke:none}\n"
        ".disabled text{fill:#a0a0a0}\n.face{fill:#e1e1e1;stroke:#adadad}\n.default "
        ".face{stroke:#0078d7;stroke-width:2}\n"
        ".field{fill:#ffffff;stroke:#7a7a7a}\n.readonly .field,.disabled "
        ".field{fill:#f0f0f0;stroke:#bcbcbc}\n"
        ".box{fill:#ffffff;stroke:#333333}\n.disabled .box{stroke:#bcbcbc}\n"
        ".mark{fill:none;stroke:#000000;stroke-width:1.6}\n.dot{fill:#000000}\n.indeterminate{fill:"
        "#000000}\n"
        ".frame{fill:none;stroke:#dcdcdc}\n.under{fill:#f0f0f0}\n.sel{fill:#0078d7}\ntext.seltext{"
        "fill:#ffffff}\n"
        ".scroll{fill:#f0f0f0;stroke:#dcdcdc}\n.thumb{fill:#c2c2c2}\n.arrow{fill:#606060}\n</"
        "style>\n";
}

void PictureWriter::Control(const DialogControl& c) {
    const Box b = Place(c.source());
    std::string cls = std::string("control ") + KindClass(c.kind());
    if (!c.IsWindowEnabled()) cls += " disabled";
    if (c.readOnly()) cls += " readonly";
    if (c.GetCheck() == 1) cls += " checked";
    if (c.GetCheck() == 2) cls += " indeterminate";
    out_ += "<g class=\"" + cls + "\" data-id=\"" + std::to_string(c.id()) +
            "\">\n<rect class=\"bounds\" " + RectAttributes(b) + "/>\n";
    switch (c.kind()) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: Button(c, b); break;
    case ControlKind::CheckBox:
    case ControlKind::ManualCheckBox: CheckBox(c, b); break;
    case ControlKind::RadioButton:
    case ControlKind::ManualRadioButton: Radio(c, b); break;
    case ControlKind::GroupBox: Group(c, b); break;
    case ControlKind::Static: Static(c, b); break;
    case ControlKind::Edit: Edit(c, b); break;
    case ControlKind::ComboBox: Combo(c, b); break;
    case ControlKind::ListBox: List(c, b); break;
    case ControlKind::Other:
        out_ += "<rect class=\"field\" stroke-dasharray=\"3 2\" " + RectAttributes(b) + "/>\n";
        out_ += Text(b.x + 3, Baseline(b), c.GetWindowText());
        break;
    }
    out_ += "</g>\n";
}

void PictureWriter::Button(const DialogControl& c, const Box& b) {
    out_ += "<rect class=\"face\" rx=\"1.5\" " + RectAttributes(b) + "/>\n";
    out_ += Text(b.x + b.w / 2, Baseline(b), WithoutMnemonic(c.GetWindowText()), "middle");
}

void PictureWriter::CheckBox(const DialogControl& c, const Box& b) {
    const double s = 13, x = b.x, y = b.y + (b.h - s) / 2;
    out_ += "<rect class=\"box\" " + RectAttributes({x + 0.5, y + 0.5, s - 1, s - 1}) + "/>\n";
    if (c.GetCheck() == 1)
        out_ += "<path class=\"mark\" d=\"M" + N(x + 3) + " " + N(y + 6.5) + " L" + N(x + 5.5) +
                " " + N(y + 9.5) + " L" + N(x + 10) + " " + N(y + 3.5) + "\"/>\n";
    else if (c.GetCheck() == 2)
        out_ += "<rect class=\"indeterminate\" " +
                RectAttributes({x + 3.5, y + 3.5, s - 7, s - 7}) + "/>\n";
    out_ += Text(x + s + 4, Baseline(b), WithoutMnemonic(c.GetWindowText()));
}

void PictureWriter::Radio(const DialogControl& c, const Box& b) {
    const double r = 6.5, cx = b.x + r, cy = b.y + b.h / 2;
    out_ += "<circle class=\"box\" cx=\"" + N(cx) + "\" cy=\"" + N(cy) + "\" r=\"" + N(r - 0.5) +
            "\"/>\n";
    if (c.GetCheck())
        out_ += "<circle class=\"dot\" cx=\"" + N(cx) + "\" cy=\"" + N(cy) + "\" r=\"3.5\"/>\n";
    out_ += Text(b.x + 2 * r + 4, Baseline(b), WithoutMnemonic(c.GetWindowText()));
}

void PictureWriter::Group(const DialogControl& c, const Box& b) {
    const double top = b.y + scale_.fontPx / 2;
    out_ += "<rect class=\"frame\" " +
            RectAttributes({b.x + 0.5, top, b.w - 1, b.h - (top - b.y) - 0.5}) + "/>\n";
    const std::u16string text = WithoutMnemonic(c.GetWindowText());
    if (text.empty()) return;
    // The caption interrupts the frame's top line.
    const double width = static_cast<double>(text.size()) * scale_.fontPx * 0.55 + 4;
    out_ +=
        "<rect class=\"under\" " + RectAttributes({b.x + 6, b.y, width, scale_.fontPx}) + "/>\n";
    out_ += Text(b.x + 8, b.y + scale_.fontPx * 0.85, text);
}

void PictureWriter::Static(const DialogControl& c, const Box& b) {
    // The low two bits choose the alignment: 1 is centred, 2 is right, and both other values are
    // drawn from the left. The x position and the anchor below must follow the same choice.
    const std::uint32_t align = c.source().style & 0x3;
    const bool prefix = (c.source().style & 0x80) == 0;  // SS_NOPREFIX shows '&' as it is
    const std::u16string text = prefix ? WithoutMnemonic(c.GetWindowText()) : c.GetWindowText();
    const double x = align == 1 ? b.x + b.w / 2 : align == 2 ? b.x + b.w : b.x;
    const char* anchor = align == 1 ? "middle" : align == 2 ? "end" : "start";
    const std::string clip = Clip(b);
    // The text is one line whose baseline is one font size below the top; whatever exceeds the
    // control's rectangle is clipped rather than wrapped.
    out_ += "<g" + clip + ">\n" + Text(x, b.y + scale_.fontPx, text, anchor) + "</g>\n";
}

void PictureWriter::Edit(const DialogControl& c, const Box& b) {
    const bool border = (c.source().style & 0x00800000) != 0 || (c.source().exStyle & 0x200) != 0;
    out_ += "<rect class=\"field\"" + std::string(border ? "" : " stroke=\"none\"") + " " +
            RectAttributes(b) + "/>\n";
    const std::string clip = Clip(b);
    out_ += "<g" + clip + ">\n" + Text(b.x + 3, Baseline(b), c.GetWindowText()) + "</g>\n";
}

// A drop-down list shows its field; its items are in the field's tooltip.
void PictureWriter::Combo(const DialogControl& c, const Box& b) {
    const Box field{b.x, b.y, b.w, std::min(b.h, 12 * scale_.y + 1)};
    std::string items;
    for (const auto& item : c.items()) items += ToUtf8(item) + "\n";
    out_ +=
        "<title>" + SvgEscape(std::to_string(c.items().size()) + " items\n" + items) + "</title>\n";
    out_ += "<rect class=\"field\" " + RectAttributes(field) + "/>\n";
    const double aw = 17;
    out_ += "<path class=\"arrow\" d=\"M" + N(field.x + field.w - aw / 2 - 4) + " " +
            N(field.y + field.h / 2 - 2) + " l8 0 l-4 4 z\"/>\n";
    const std::string clip = Clip({field.x, field.y, field.w - aw, field.h});
    out_ += "<g" + clip + ">\n" + Text(field.x + 3, Baseline(field), c.GetWindowText()) + "</g>\n";
}

// The rows that fit, from the top or scrolled to keep the selection in view;
// a scroll bar when not every item fits.
void PictureWriter::List(const DialogControl& c, const Box& b) {
    out_ += "<rect class=\"field\" " + RectAttributes(b) + "/>\n";
    const double row = std::round(scale_.fontPx * 1.22);
    const auto& items = c.items();
    const std::size_t fit = static_cast<std::size_t>(std::max(0.0, std::floor((b.h - 2) / row)));
    const bool scroll = items.size() > fit;
    const double textWidth = b.w - (scroll ? 17 : 0);
    const int sel = c.GetCurSel();
    std::size_t top = 0;
    if (sel >= 0 && fit > 0 && static_cast<std::size_t>(sel) >= fit)
        top = static_cast<std::size_t>(sel) - fit + 1;
    const std::string clip = Clip({b.x + 1, b.y + 1, textWidth - 2, b.h - 2});
    out_ += "<g class=\"items\"" + clip + ">\n";
    for (std::size_t i = top; i < items.size() && i < top + fit; ++i) {
        const double y = b.y + 1 + static_cast<double>(i - top) * row;
        const bool selected = static_cast<int>(i) == sel;
        if (selected)
            out_ +=
                "<rect class=\"sel\" " + RectAttributes({b.x + 1, y, textWidth - 2, row}) + "/>\n";
        out_ += Text(b.x + 3, y + row - 3, items[i], "start", selected ? "item seltext" : "item");
    }
    out_ += "</g>\n";
    if (!scroll) return;
    const Box bar{b.x + b.w - 17, b.y + 1, 16, b.h - 2};
    out_ += "<rect class=\"scroll\" " + RectAttributes(bar) + "/>\n";
    const double share =
        items.empty() ? 1
                      : std::min(1.0, static_cast<double>(fit) / static_cast<double>(items.size()));
    const double track = bar.h - 34, thumb = std::max(8.0, track * share);
    const double at = items.empty() ? 0
                                    : (track - thumb) * static_cast<double>(top) /
                                          std::max(1.0, static_cast<double>(items.size() - fit));
    out_ +=
        "<rect class=\"thumb\" " + RectAttributes({bar.x + 2, bar.y + 17 + at, 12, thumb}) + "/>\n";
}

}  // namespace

DialogScale ScaleForFont(int pointSize) {
    DialogScale s;
    if (pointSize <= 0 || pointSize > 72) {
        s.x = 2;
        s.y = 2;
        s.fontPx = 16;
        return s;
    }
    s.x = 1.5 * pointSize / 8;
    s.y = 1.625 * pointSize / 8;
    s.fontPx = pointSize * 4.0 / 3;
    return s;
}

std::string DialogPictureSvg(const TvUiDialogRuntime& dialog) {
    return PictureWriter(dialog).Write();
}

bool WriteDialogPicture(const TvUiDialogRuntime& dialog, const std::string& path,
                        std::string* error) {
    return WriteSvgFile(path, DialogPictureSvg(dialog), error);
}

}  // namespace standin::dialog
