/*
 * Draws printable picture cards from an id and lays them out on sheets, as an image or a PDF. A
 * card list, built in or read from JSON, gives designs; DrawCard turns a design into an image by
 * seeding a generator with the id's hash and drawing pattern, animal and labels in a fixed order.
 * The generator is passed along by reference, so an added or dropped draw changes what comes after
 * it. DrawBackground makes cluttered scenes without a card by the same means. WriteSheetPdf works
 * from finished PNG files and copies their compressed data unchanged.
 */
#include "CardArt.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>
#include <opencv2/imgproc.hpp>

namespace kestrel::cards {
namespace {

// Our own generator and draws, so that the art is the same on every standard library.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    // SplitMix64: the state advances by an odd constant, so it visits each 64-bit value before
    // repeating, and the shifts and multiplications scramble a copy of it. Changing a constant
    // changes the art of existing cards.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Takes the top 53 bits, as many as a double holds exactly, and divides by 2 to the 53rd,
    // which gives 0 up to but not including 1 before scaling to the range.
    double Uniform(double lo, double hi) { return lo + (hi - lo) * double(Next() >> 11) * (1.0 / 9007199254740992.0); }
    // Int(0, 6) takes the remainder by 7, so 0 to 6 can come up. hi must not be below lo: with hi
    // = lo - 1 the divisor would be 0.
    int Int(int lo, int hi) { return lo + int(Next() % std::uint64_t(hi - lo + 1)); }  // inclusive
    bool Chance(double p) { return Uniform(0, 1) < p; }

private:
    std::uint64_t state_;
};

std::uint64_t HashName(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;
    // The unsigned char keeps bytes above 127 positive; a signed one would be widened with ones
    // and give another hash. The product may wrap at 64 bits, which is well defined for unsigned
    // numbers.
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// OpenCV stores 8-bit hue as half degrees, so a full turn is 180 and 205 wraps to 25. fmod keeps
// the sign, so a hue that could be negative needs 180 added by the caller. The result is in blue,
// green, red order, like the images here.
cv::Scalar HsvColour(double hue, double sat, double val) {
    cv::Mat hsv(1, 1, CV_8UC3, cv::Scalar(std::fmod(hue, 180.0), sat, val));
    cv::Mat bgr;
    cv::cvtColor(hsv, bgr, cv::COLOR_HSV2BGR);
    auto p = bgr.at<cv::Vec3b>(0, 0);
    return {double(p[0]), double(p[1]), double(p[2])};
}

// A palette around one hue with contrasting accents: neighbouring regions differ in brightness,
// which is what corner detectors see.
std::vector<cv::Scalar> Palette(Rng& rng, double baseHue) {
    std::vector<cv::Scalar> colours;
    for (int i = 0; i < 7; ++i) {
        // Hues step 0, 25, 50 from the base, and entries 4 to 6 move a further 90, half a turn:
        // entry 5 lies at base + 50 + 90, give or take 8.
        double hue = baseHue + (i % 3) * 25.0 + (i >= 4 ? 90.0 : 0.0) + rng.Uniform(-8, 8);
        double sat = rng.Uniform(90, 240);
        // Even entries are bright and odd ones dark; the colour chips on the card get their
        // contrast from this.
        double val = (i % 2 == 0) ? rng.Uniform(170, 250) : rng.Uniform(40, 130);
        colours.push_back(HsvColour(hue + 180.0, sat, val));
    }
    return colours;
}

cv::Point P(double x, double y) { return {int(std::lround(x)), int(std::lround(y))}; }

// Draws one of seven shapes with its centre inside area; the shape itself may reach past area and
// is clipped by the image alone. The sizes are full widths, halved to a radius. How many numbers
// are drawn depends on the kind, so a change in one case shifts the rest of the picture.
void RandomShape(cv::Mat& img, Rng& rng, cv::Rect area, double minSize, double maxSize, const cv::Scalar& colour) {
    double cx = rng.Uniform(area.x, area.x + area.width);
    double cy = rng.Uniform(area.y, area.y + area.height);
    double r = rng.Uniform(minSize, maxSize) / 2.0;
    int kind = rng.Int(0, 6);
    // Three in ten get an outline a quarter of the radius thick, at least 2 pixels. The draw is
    // made for every kind, though only rectangles and circles use it.
    int thick = rng.Chance(0.3) ? std::max(2, int(r / 4)) : cv::FILLED;
    switch (kind) {
        case 0: {  // rotated rectangle
            cv::RotatedRect rr(cv::Point2f(float(cx), float(cy)), cv::Size2f(float(r * 2), float(r * rng.Uniform(0.4, 1.6))),
                               float(rng.Uniform(0, 180)));
            cv::Point2f pts[4];
            rr.points(pts);
            std::vector<cv::Point> poly(pts, pts + 4);
            if (thick == cv::FILLED) cv::fillConvexPoly(img, poly, colour, cv::LINE_8);
            else cv::polylines(img, poly, true, colour, thick, cv::LINE_8);
            break;
        }
        case 1:  // circle or ring
            cv::circle(img, P(cx, cy), int(r), colour, thick, cv::LINE_8);
            break;
        case 2: {  // triangle
            std::vector<cv::Point> poly;
            double a0 = rng.Uniform(0, 2 * CV_PI);
            for (int k = 0; k < 3; ++k) {
                double a = a0 + k * 2 * CV_PI / 3 + rng.Uniform(-0.4, 0.4);
                poly.push_back(P(cx + r * std::cos(a), cy + r * std::sin(a)));
            }
            cv::fillConvexPoly(img, poly, colour, cv::LINE_8);
            break;
        }
        case 3: {  // star
            std::vector<cv::Point> poly;
            int points = rng.Int(4, 7);
            double a0 = rng.Uniform(0, 2 * CV_PI);
            for (int k = 0; k < points * 2; ++k) {
                // Vertices alternate between r and 0.45 r. A star of 5 has 10 of them, 36 degrees
                // apart; being concave it needs fillPoly instead of the convex fill.
                double rad = (k % 2 == 0) ? r : r * 0.45;
                double a = a0 + k * CV_PI / points;
                poly.push_back(P(cx + rad * std::cos(a), cy + rad * std::sin(a)));
            }
            cv::fillPoly(img, std::vector<std::vector<cv::Point>>{poly}, colour, cv::LINE_8);
            break;
        }
        case 4: {  // cross
            int w = std::max(2, int(r / 3));
            cv::line(img, P(cx - r, cy), P(cx + r, cy), colour, w, cv::LINE_8);
            cv::line(img, P(cx, cy - r), P(cx, cy + r), colour, w, cv::LINE_8);
            break;
        }
        case 5: {  // chevron
            int w = std::max(2, int(r / 3));
            std::vector<cv::Point> poly = {P(cx - r, cy - r * 0.6), P(cx, cy + r * 0.4), P(cx + r, cy - r * 0.6)};
            cv::polylines(img, poly, false, colour, w, cv::LINE_8);
            break;
        }
        default: {  // irregular quadrilateral
            std::vector<cv::Point> poly;
            for (int k = 0; k < 4; ++k) {
                // Corners are a quarter turn apart, 1.57 radians, and move by at most 0.5 each, so
                // they stay at least 0.57 apart and in order round the centre.
                double a = k * CV_PI / 2 + rng.Uniform(-0.5, 0.5);
                double rad = r * rng.Uniform(0.5, 1.0);
                poly.push_back(P(cx + rad * std::cos(a), cy + rad * std::sin(a)));
            }
            cv::fillConvexPoly(img, poly, colour, cv::LINE_8);
            break;
        }
    }
}

void Limb(cv::Mat& m, cv::Point2d a, cv::Point2d b, double w) {
    // 255 marks the animal in the mask. The thickness is kept at 1 or more, as OpenCV rejects a
    // line of thickness 0.
    cv::line(m, P(a.x, a.y), P(b.x, b.y), cv::Scalar(255), std::max(1, int(w)), cv::LINE_8);
}

void Blob(cv::Mat& m, cv::Point2d c, double rx, double ry, double angleDeg) {
    cv::ellipse(m, P(c.x, c.y), cv::Size(int(rx), int(ry)), angleDeg, 0, 360, cv::Scalar(255), cv::FILLED, cv::LINE_8);
}

void Tri(cv::Mat& m, cv::Point2d a, cv::Point2d b, cv::Point2d c) {
    std::vector<cv::Point> poly = {P(a.x, a.y), P(b.x, b.y), P(c.x, c.y)};
    cv::fillConvexPoly(m, poly, cv::Scalar(255), cv::LINE_8);
}

// The silhouette as a mask in a box of size s (x right, y down, ground at y = 0.92 s.height).
cv::Mat Silhouette(BodyKind kind, cv::Size s, Rng& rng) {
    cv::Mat m(s, CV_8UC1, cv::Scalar(0));
    double W = s.width, H = s.height;
    // The bodies that stand on legs end their feet here, so they share one level; in a box 640
    // high that is row 589.
    double g = 0.92 * H;  // ground line
    // Varies a length by up to 10 percent with a fresh draw, so two cards with the same body need
    // not have identical outlines. Measures not passed through it stay fixed fractions of the box.
    auto v = [&](double x) { return x * rng.Uniform(0.9, 1.1); };
    switch (kind) {
        case BodyKind::Theropod: {
            cv::Point2d body(0.45 * W, 0.50 * H);
            Blob(m, body, v(0.22 * W), v(0.13 * H), -10);
            Tri(m, {0.30 * W, 0.42 * H}, {0.30 * W, 0.60 * H}, {0.02 * W, v(0.40 * H)});  // tail
            Limb(m, {0.58 * W, 0.45 * H}, {0.70 * W, 0.30 * H}, 0.09 * W);                  // neck
            Blob(m, {0.78 * W, 0.26 * H}, v(0.13 * W), v(0.07 * H), 12);                    // head
            Tri(m, {0.70 * W, 0.30 * H}, {0.95 * W, 0.30 * H}, {0.74 * W, 0.36 * H});        // jaw
            Limb(m, {0.42 * W, 0.58 * H}, {0.40 * W, 0.76 * H}, 0.08 * W);
            Limb(m, {0.40 * W, 0.76 * H}, {0.46 * W, g}, 0.05 * W);
            Limb(m, {0.52 * W, 0.58 * H}, {0.56 * W, 0.76 * H}, 0.08 * W);
            Limb(m, {0.56 * W, 0.76 * H}, {0.60 * W, g}, 0.05 * W);
            Limb(m, {0.62 * W, 0.50 * H}, {0.68 * W, 0.56 * H}, 0.025 * W);  // arm
            break;
        }
        case BodyKind::Sauropod: {
            Blob(m, {0.45 * W, 0.58 * H}, v(0.25 * W), v(0.14 * H), 0);
            std::vector<cv::Point> neck = {P(0.62 * W, 0.50 * H), P(0.72 * W, 0.30 * H), P(0.80 * W, 0.12 * H)};
            cv::polylines(m, neck, false, cv::Scalar(255), int(0.07 * W), cv::LINE_8);
            Blob(m, {0.84 * W, 0.10 * H}, v(0.07 * W), v(0.04 * H), 10);
            Tri(m, {0.24 * W, 0.52 * H}, {0.24 * W, 0.66 * H}, {0.01 * W, v(0.72 * H)});
            for (double x : {0.30, 0.40, 0.52, 0.62}) Limb(m, {x * W, 0.62 * H}, {x * W, g}, 0.065 * W);
            break;
        }
        case BodyKind::Ceratopsian: {
            Blob(m, {0.45 * W, 0.58 * H}, v(0.25 * W), v(0.16 * H), 0);
            cv::ellipse(m, P(0.72 * W, 0.46 * H), cv::Size(int(0.14 * W), int(0.18 * H)), 0, 180, 360, cv::Scalar(255),
                        cv::FILLED, cv::LINE_8);  // frill
            Blob(m, {0.80 * W, 0.56 * H}, v(0.10 * W), v(0.07 * H), 20);
            Tri(m, {0.76 * W, 0.44 * H}, {0.80 * W, 0.46 * H}, {0.95 * W, 0.32 * H});  // horns
            Tri(m, {0.82 * W, 0.46 * H}, {0.86 * W, 0.48 * H}, {0.98 * W, 0.38 * H});
            Tri(m, {0.86 * W, 0.56 * H}, {0.90 * W, 0.58 * H}, {0.96 * W, 0.48 * H});
            Tri(m, {0.22 * W, 0.52 * H}, {0.22 * W, 0.64 * H}, {0.06 * W, 0.66 * H});
            for (double x : {0.30, 0.40, 0.52, 0.62}) Limb(m, {x * W, 0.64 * H}, {x * W, g}, 0.07 * W);
            break;
        }
        case BodyKind::Stegosaur: {
            cv::ellipse(m, P(0.45 * W, 0.62 * H), cv::Size(int(0.27 * W), int(0.18 * H)), 0, 180, 360, cv::Scalar(255),
                        cv::FILLED, cv::LINE_8);
            Blob(m, {0.45 * W, 0.62 * H}, 0.27 * W, 0.06 * H, 0);
            for (int k = 0; k < 7; ++k) {
                double x = 0.24 * W + k * 0.07 * W;
                // The plates follow a sine arch over the back: the middle one, k = 3, peaks at
                // 0.28 H, while the first and last reach only about 0.40 H, above bases at 0.48 H.
                double top = 0.44 * H - std::sin((k + 0.5) / 7.0 * CV_PI) * 0.16 * H;
                Tri(m, {x - 0.035 * W, 0.48 * H}, {x + 0.035 * W, 0.48 * H}, {x, top});
            }
            Blob(m, {0.80 * W, 0.66 * H}, 0.07 * W, 0.04 * H, 15);
            Limb(m, {0.70 * W, 0.62 * H}, {0.78 * W, 0.66 * H}, 0.05 * W);
            Tri(m, {0.20 * W, 0.56 * H}, {0.20 * W, 0.66 * H}, {0.02 * W, 0.56 * H});
            Tri(m, {0.05 * W, 0.56 * H}, {0.08 * W, 0.56 * H}, {0.03 * W, 0.44 * H});  // spikes
            Tri(m, {0.10 * W, 0.56 * H}, {0.13 * W, 0.56 * H}, {0.12 * W, 0.45 * H});
            for (double x : {0.30, 0.40, 0.52, 0.60}) Limb(m, {x * W, 0.64 * H}, {x * W, g}, 0.06 * W);
            break;
        }
        case BodyKind::Ankylosaur: {
            Blob(m, {0.46 * W, 0.66 * H}, v(0.30 * W), v(0.13 * H), 0);
            for (int k = 0; k < 9; ++k) Blob(m, {0.22 * W + k * 0.06 * W, 0.55 * H}, 0.025 * W, 0.025 * W, 0);
            Blob(m, {0.82 * W, 0.70 * H}, 0.08 * W, 0.05 * H, 0);
            Limb(m, {0.18 * W, 0.66 * H}, {0.04 * W, 0.62 * H}, 0.04 * W);
            Blob(m, {0.04 * W, 0.62 * H}, 0.05 * W, 0.04 * H, 0);  // club
            for (double x : {0.28, 0.38, 0.54, 0.64}) Limb(m, {x * W, 0.70 * H}, {x * W, g}, 0.06 * W);
            break;
        }
        case BodyKind::Ornithopod: {
            Blob(m, {0.45 * W, 0.52 * H}, v(0.20 * W), v(0.14 * H), -25);
            Tri(m, {0.30 * W, 0.50 * H}, {0.34 * W, 0.64 * H}, {0.03 * W, v(0.70 * H)});
            Limb(m, {0.56 * W, 0.42 * H}, {0.66 * W, 0.22 * H}, 0.08 * W);
            Blob(m, {0.72 * W, 0.18 * H}, v(0.10 * W), v(0.06 * H), 15);
            Tri(m, {0.66 * W, 0.14 * H}, {0.70 * W, 0.12 * H}, {0.50 * W, 0.04 * H});  // crest
            Limb(m, {0.42 * W, 0.60 * H}, {0.44 * W, g}, 0.07 * W);
            Limb(m, {0.52 * W, 0.60 * H}, {0.58 * W, g}, 0.07 * W);
            Limb(m, {0.58 * W, 0.50 * H}, {0.66 * W, 0.66 * H}, 0.04 * W);
            break;
        }
        case BodyKind::Pterosaur: {
            Tri(m, {0.50 * W, 0.40 * H}, {0.02 * W, v(0.20 * H)}, {0.40 * W, 0.55 * H});
            Tri(m, {0.50 * W, 0.40 * H}, {0.98 * W, v(0.20 * H)}, {0.60 * W, 0.55 * H});
            Blob(m, {0.50 * W, 0.48 * H}, 0.06 * W, 0.12 * H, 0);
            Blob(m, {0.55 * W, 0.30 * H}, 0.10 * W, 0.035 * H, -20);
            Tri(m, {0.50 * W, 0.30 * H}, {0.54 * W, 0.28 * H}, {0.38 * W, 0.18 * H});  // crest
            Limb(m, {0.48 * W, 0.58 * H}, {0.46 * W, 0.70 * H}, 0.03 * W);
            Limb(m, {0.52 * W, 0.58 * H}, {0.54 * W, 0.70 * H}, 0.03 * W);
            break;
        }
        case BodyKind::Edu: {
            // Fossil bones scattered over a slab.
            for (int k = 0; k < 9; ++k) {
                // A bone starts at a, away from the margins, and runs 0.12 to 0.3 W at an angle of
                // at most half a turn, so b is never higher than a. b may lie outside the box,
                // where the drawing is clipped. The ends get knobs turned along the bone, hence
                // the change from radians to degrees.
                cv::Point2d a(rng.Uniform(0.1, 0.9) * W, rng.Uniform(0.15, 0.85) * H);
                double ang = rng.Uniform(0, CV_PI), len = rng.Uniform(0.12, 0.3) * W;
                cv::Point2d b(a.x + len * std::cos(ang), a.y + len * std::sin(ang));
                Limb(m, a, b, 0.035 * W);
                Blob(m, a, 0.04 * W, 0.03 * W, ang * 180 / CV_PI);
                Blob(m, b, 0.04 * W, 0.03 * W, ang * 180 / CV_PI);
            }
            cv::circle(m, P(0.5 * W, 0.5 * H), int(0.12 * W), cv::Scalar(255), int(0.03 * W), cv::LINE_8);
            break;
        }
    }
    return m;
}

void FitText(cv::Mat& img, const std::string& text, cv::Rect box, const cv::Scalar& colour, int thickness) {
    double scale = 4.0;
    int baseline = 0;
    cv::Size ts;
    // Starts at scale 4 and shrinks by 5 percent a step until the width and the height with
    // descenders fit the box. At about 0.4 the search ends, and the text is drawn at that size
    // even if it is too wide.
    for (; scale > 0.4; scale *= 0.95) {
        ts = cv::getTextSize(text, cv::FONT_HERSHEY_DUPLEX, scale, thickness, &baseline);
        if (ts.width <= box.width && ts.height + baseline <= box.height) break;
    }
    // putText wants the left end of the baseline. For a box 100 high, text 60 and a descender of
    // 20 this gives 80 - 10 = 70: letters from 10 to 70, descenders to 90, 10 free at both ends.
    cv::Point org(box.x + (box.width - ts.width) / 2, box.y + (box.height + ts.height) / 2 - baseline / 2);
    cv::putText(img, text, org, cv::FONT_HERSHEY_DUPLEX, scale, colour, thickness, cv::LINE_8);
}

std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Capitalised(const std::string& id) {
    std::string out = id;
    for (char& c : out)
        if (c == '_') c = ' ';
    if (!out.empty()) out[0] = char(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

BodyKind GuessBody(const std::string& id) {
    struct Entry { const char* part; BodyKind kind; };
    static const Entry kEntries[] = {
        {"tops", BodyKind::Ceratopsian}, {"ceratops", BodyKind::Ceratopsian}, {"stego", BodyKind::Stegosaur},
        {"ankylo", BodyKind::Ankylosaur}, {"brachio", BodyKind::Sauropod}, {"diplo", BodyKind::Sauropod},
        {"apato", BodyKind::Sauropod}, {"bronto", BodyKind::Sauropod}, {"ptera", BodyKind::Pterosaur},
        {"dimorpho", BodyKind::Pterosaur}, {"ptero", BodyKind::Pterosaur}, {"lophus", BodyKind::Ornithopod},
        {"iguano", BodyKind::Ornithopod}, {"pachy", BodyKind::Ornithopod}, {"edu", BodyKind::Edu},
    };
    // The first entry found anywhere in the id decides, so order matters when an id holds two
    // parts. "parasaurolophus" matches "lophus", while "dilophosaurus" matches nothing and becomes
    // the default, a theropod.
    for (const auto& e : kEntries)
        if (id.find(e.part) != std::string::npos) return e.kind;
    return BodyKind::Theropod;
}

BodyKind BodyFromClass(const std::string& c, BodyKind fallback) {
    if (c == "theropod") return BodyKind::Theropod;
    if (c == "sauropod") return BodyKind::Sauropod;
    if (c == "ceratopsian") return BodyKind::Ceratopsian;
    if (c == "stegosaur") return BodyKind::Stegosaur;
    if (c == "ankylosaur") return BodyKind::Ankylosaur;
    if (c == "ornithopod" || c == "pachycephalosaur") return BodyKind::Ornithopod;
    if (c == "pterosaur" || c == "early_bird") return BodyKind::Pterosaur;
    return fallback;
}

}  // namespace

// Main and edu cards are numbered apart: 1 to 20 of 20, and 1 to 4 of 4. The id seeds the art, so
// renaming one gives that card a new look; the title changes the lettering alone.
std::vector<CardDesign> DefaultCards() {
    struct Row { const char* id; BodyKind body; };
    static const Row kMain[] = {
        {"tyrannosaurus", BodyKind::Theropod},    {"triceratops", BodyKind::Ceratopsian},
        {"brachiosaurus", BodyKind::Sauropod},    {"giganotosaurus", BodyKind::Theropod},
        {"dimorphodon", BodyKind::Pterosaur},     {"stegosaurus", BodyKind::Stegosaur},
        {"velociraptor", BodyKind::Theropod},     {"spinosaurus", BodyKind::Theropod},
        {"ankylosaurus", BodyKind::Ankylosaur},   {"parasaurolophus", BodyKind::Ornithopod},
        {"diplodocus", BodyKind::Sauropod},       {"allosaurus", BodyKind::Theropod},
        {"pachycephalosaurus", BodyKind::Ornithopod}, {"iguanodon", BodyKind::Ornithopod},
        {"carnotaurus", BodyKind::Theropod},      {"dilophosaurus", BodyKind::Theropod},
        {"pteranodon", BodyKind::Pterosaur},      {"baryonyx", BodyKind::Theropod},
        {"styracosaurus", BodyKind::Ceratopsian}, {"apatosaurus", BodyKind::Sauropod},
    };
    static const char* kEdu[] = {"edu_fossil", "edu_skeleton", "edu_footprint", "edu_timeline"};
    std::vector<CardDesign> cards;
    int n = int(std::size(kMain));
    for (int i = 0; i < n; ++i)
        cards.push_back({kMain[i].id, Capitalised(kMain[i].id), i + 1, n, false, kMain[i].body, {}});
    int e = int(std::size(kEdu));
    for (int i = 0; i < e; ++i) {
        std::string id = kEdu[i];
        cards.push_back({id, Capitalised(id.substr(4)), i + 1, e, true, BodyKind::Edu, {}});
    }
    return cards;
}

// Returns the cards, or an empty list with the reason in error when error is not null. One bad
// entry rejects the whole list, and a list without entries counts as a failure, so an empty result
// means that nothing was loaded.
std::vector<CardDesign> LoadCardList(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = file.string() + ": " + why;
        return std::vector<CardDesign>{};
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot be read");
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) return fail("is not valid JSON");
    if (j.is_object() && j.contains("dinosaurs")) j = j["dinosaurs"];
    if (!j.is_array()) return fail("expected a list of dinosaurs");
    std::vector<CardDesign> mains, edus;
    for (const auto& d : j) {
        if (!d.is_object()) return fail("expected an object per dinosaur");
        std::string id = d.value("id", d.value("identifier", std::string()));
        if (id.empty() || id.size() > 64 || id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-") != std::string::npos)
            return fail("dinosaur without a valid \"id\" (lower-case letters, digits, _ and -)");
        bool edu = false;
        // The edu mark may stand under any of three keys, as a string or inside an array; other
        // types are passed over.
        for (const char* key : {"tag", "tags", "set"}) {
            if (!d.contains(key)) continue;
            const auto& t = d[key];
            if (t.is_string() && t.get<std::string>() == "edu") edu = true;
            if (t.is_array())
                for (const auto& x : t)
                    if (x.is_string() && x.get<std::string>() == "edu") edu = true;
        }
        std::string title = d.contains("name") && d["name"].is_string() ? d["name"].get<std::string>() : Capitalised(id);
        BodyKind body = GuessBody(id);
        if (d.contains("class") && d["class"].is_string()) body = BodyFromClass(d["class"].get<std::string>(), body);
        CardDesign design{id, title, 0, 0, edu, body, {}};
        (edu ? edus : mains).push_back(design);
    }
    // Numbers wait until here because a total is known only after the last entry. Three main and
    // two edu cards become 1/3 to 3/3 and 1/2 to 2/2.
    for (auto* set : {&mains, &edus})
        for (std::size_t i = 0; i < set->size(); ++i) {
            (*set)[i].number = int(i) + 1;
            (*set)[i].total = int(set->size());
        }
    mains.insert(mains.end(), edus.begin(), edus.end());
    if (mains.empty()) return fail("lists no dinosaurs");
    return mains;
}

// Index 7 gives id "extra_0007", title "Extra 7" and the eighth body; index 8 starts the bodies
// again. The index must not be negative, as its remainder picks from an array. Edu here is just
// the drawing: the card is still labelled as part of the series.
CardDesign ExtraCard(int index) {
    char id[32];
    std::snprintf(id, sizeof id, "extra_%04d", index);
    static const BodyKind kinds[] = {BodyKind::Theropod, BodyKind::Sauropod, BodyKind::Ceratopsian, BodyKind::Stegosaur,
                                     BodyKind::Ankylosaur, BodyKind::Ornithopod, BodyKind::Pterosaur, BodyKind::Edu};
    return {id, "Extra " + std::to_string(index), index, 9999, false, kinds[index % 8], {}};
}

namespace {

// The rendered dinosaur, centred on the art area's bottom edge, with a white
// rim around it (strong edges for the tracker) and its soft ground shadow.
void DrawPicture(cv::Mat& img, cv::Rect art, const cv::Mat& picture) {
    // at most 70 % of the area: the shapes around the animal keep the card quick to recognise
    const double scale = 0.7 * std::min(double(art.width) / picture.cols, double(art.height) / picture.rows);
    cv::Mat fitted;
    cv::resize(picture, fitted, {std::max(1, int(picture.cols * scale)), std::max(1, int(picture.rows * scale))}, 0, 0,
               cv::INTER_AREA);
    cv::Rect at(art.x + (art.width - fitted.cols) / 2, art.y + art.height - fitted.rows, fitted.cols, fitted.rows);
    std::vector<cv::Mat> ch;
    cv::split(fitted, ch);
    // Alpha above 160 counts as the solid animal, so that a faint shadow gets no rim. The 15 pixel
    // ellipse then grows it by 7 pixels on each side.
    cv::Mat solid = ch[3] > 160, outline;
    cv::dilate(solid, outline, cv::getStructuringElement(cv::MORPH_ELLIPSE, {15, 15}));
    img(at).setTo(cv::Scalar(250, 250, 250), outline);
    // Shares pixels with img, so writing to region paints the card. The picture goes on after the
    // rim, which stays visible only around it.
    cv::Mat region = img(at);
    for (int y = 0; y < fitted.rows; ++y)
        for (int x = 0; x < fitted.cols; ++x) {
            const cv::Vec4b p = fitted.at<cv::Vec4b>(y, x);
            if (p[3] == 0) continue;
            cv::Vec3b& d = region.at<cv::Vec3b>(y, x);
            // a few flat tones of shading print as well and keep the file small
            for (int c = 0; c < 3; ++c) {
                // Mixes by alpha, then rounds to the nearest multiple of 16. With p = 200, alpha
                // 128 and d = 100: 38300 / 255 = 150, and 158 / 16 * 16 = 144. 255 would become
                // 256, hence the limit.
                const int v = (p[c] * p[3] + d[c] * (255 - p[3])) / 255;
                d[c] = static_cast<std::uint8_t>(std::min(255, (v + 8) / 16 * 16));
            }
        }
}

}  // namespace

// Paints from back to front: pattern, animal, frame and labels, so the bands cover what the shapes
// spilled there. One generator runs through it, and a card with a picture skips the draws for the
// silhouette, so the shapes on its colour chips can differ from those of the same id without one.
cv::Mat DrawCard(const CardDesign& design, cv::Size size) {
    // Everything is laid out on the 300 dpi card and scaled at the end for other sizes.
    const int W = kCardWidthPx, H = kCardHeightPx;
    Rng rng(HashName(design.id));
    double hue = rng.Uniform(0, 180);
    auto pal = Palette(rng, hue);
    cv::Mat img(H, W, CV_8UC3, pal[0]);

    // Large regions for corners at coarse scales, then two finer layers over the whole face.
    cv::Rect face(0, 0, W, H);
    for (int i = 0; i < 7; ++i) RandomShape(img, rng, face, 260, 520, pal[rng.Int(1, 6)]);
    for (int i = 0; i < 70; ++i) RandomShape(img, rng, face, 60, 160, pal[rng.Int(0, 6)]);
    for (int i = 0; i < 320; ++i) RandomShape(img, rng, face, 14, 46, pal[rng.Int(0, 6)]);

    cv::Rect art(40, 170, W - 80, 640);
    // The picture must be 8-bit with four channels, as the alpha is needed; anything else falls
    // back to the drawn silhouette.
    if (!design.picture.empty() && design.picture.type() == CV_8UC4) {
        DrawPicture(img, art, design.picture);
    } else {
        // The animal, filled with its own pattern so that it is distinct too.
        cv::Mat mask = Silhouette(design.body, art.size(), rng);
        cv::Mat skin(art.size(), CV_8UC3, HsvColour(hue + 180 + 60, 200, 60));
        cv::Rect skinArea(0, 0, art.width, art.height);
        for (int i = 0; i < 90; ++i) RandomShape(skin, rng, skinArea, 16, 60, HsvColour(hue + 180 + 60 + rng.Uniform(-20, 20), 150, rng.Uniform(120, 230)));
        cv::Mat outline;
        cv::dilate(mask, outline, cv::getStructuringElement(cv::MORPH_ELLIPSE, {15, 15}));
        // The white rim goes down first as a grown mask, and the skin then covers its inside,
        // leaving 7 pixels around the animal.
        img(art).setTo(cv::Scalar(250, 250, 250), outline);
        skin.copyTo(img(art), mask);
        // An eye where a head is likely.
        if (design.body != BodyKind::Edu) {
            // Fixed fractions of the area, close to the theropod's head at 0.78 W, 0.26 H. The
            // sauropod carries its head higher and gets its own spot.
            cv::Point eye = art.tl() + cv::Point(int(0.80 * art.width), int(0.24 * art.height));
            if (design.body == BodyKind::Sauropod) eye = art.tl() + cv::Point(int(0.85 * art.width), int(0.09 * art.height));
            cv::circle(img, eye, 9, cv::Scalar(255, 255, 255), cv::FILLED, cv::LINE_8);
            cv::circle(img, eye, 4, cv::Scalar(0, 0, 0), cv::FILLED, cv::LINE_8);
        }
    }

    // Frame, name band, number badge and a bar code made from the id: the same layout on every
    // card, different content.
    cv::Scalar frame = design.edu ? cv::Scalar(60, 140, 40) : HsvColour(hue + 180 + 100, 220, 90);
    cv::rectangle(img, {0, 0, W, H}, frame, 28, cv::LINE_8);
    cv::rectangle(img, {0, 0, W, 150}, frame, cv::FILLED, cv::LINE_8);
    cv::rectangle(img, {0, H - 200, W, 200}, frame, cv::FILLED, cv::LINE_8);
    cv::circle(img, {90, 75}, 56, cv::Scalar(245, 245, 245), cv::FILLED, cv::LINE_8);
    cv::circle(img, {90, 75}, 56, cv::Scalar(20, 20, 20), 5, cv::LINE_8);
    FitText(img, std::to_string(design.number), {50, 40, 80, 70}, cv::Scalar(20, 20, 20), 4);
    FitText(img, Upper(design.title), {165, 25, W - 195, 100}, cv::Scalar(250, 250, 250), 5);
    std::string footer = (design.edu ? "EDU " : "SERIES ") + std::to_string(design.number) + "/" + std::to_string(design.total);
    FitText(img, footer, {40, H - 185, 300, 60}, cv::Scalar(250, 250, 250), 3);
    cv::rectangle(img, {360, H - 185, 344, 150}, cv::Scalar(250, 250, 250), cv::FILLED, cv::LINE_8);
    // A generator of its own, seeded from the id with a suffix, so the bars do not depend on how
    // many numbers the art used up.
    Rng bars(HashName(design.id + "#bars"));
    for (int x = 372; x < 692;) {
        int w = bars.Int(3, 14);
        if (bars.Chance(0.5)) cv::rectangle(img, {x, H - 173, w, 126}, cv::Scalar(15, 15, 15), cv::FILLED, cv::LINE_8);
        x += w;
    }
    for (int i = 0; i < 3; ++i) {
        cv::Rect chip(40 + i * 100, H - 110, 80, 70);
        // Ground colours 1, 3, 5 are the dark ones of the palette, and the shapes on them use the
        // bright 2, 4, 6.
        cv::rectangle(img, chip, pal[1 + 2 * i], cv::FILLED, cv::LINE_8);
        RandomShape(img, rng, chip, 20, 50, pal[2 + 2 * i]);
    }

    if (size == img.size()) return img;
    cv::Mat out;
    cv::resize(img, out, size, 0, 0, cv::INTER_AREA);
    return out;
}

cv::Mat DrawBackground(std::uint32_t seed, cv::Size size) {
    Rng rng(0xB0B0ull + seed * 7919ull);
    cv::Mat img(size, CV_8UC3);
    // A table top: slow gradient with wood-like stripes.
    double hue = rng.Uniform(5, 30);
    for (int y = 0; y < size.height; ++y) {
        double t = double(y) / size.height;
        cv::Scalar c = HsvColour(hue, 120 + 60 * t, 120 + 60 * std::sin(t * 3 + seed));
        img.row(y).setTo(c);
    }
    for (int i = 0; i < 40; ++i) {
        int y = rng.Int(0, size.height);
        cv::line(img, {0, y}, {size.width, y + rng.Int(-20, 20)}, HsvColour(hue, 140, rng.Uniform(60, 160)), rng.Int(1, 4), cv::LINE_AA);
    }
    cv::Rect all(0, 0, size.width, size.height);
    // Papers with text, books, pens, cups: clutter full of corners, but no card.
    for (int i = 0; i < 14; ++i) {
        cv::RotatedRect rr(cv::Point2f(float(rng.Uniform(0, size.width)), float(rng.Uniform(0, size.height))),
                           cv::Size2f(float(rng.Uniform(0.15, 0.45) * size.width), float(rng.Uniform(0.15, 0.45) * size.height)),
                           float(rng.Uniform(-40, 40)));
        cv::Point2f pts[4];
        rr.points(pts);
        std::vector<cv::Point> poly(pts, pts + 4);
        cv::Scalar paper = rng.Chance(0.6) ? cv::Scalar(rng.Uniform(200, 245), rng.Uniform(200, 245), rng.Uniform(200, 245))
                                           : HsvColour(rng.Uniform(0, 180), rng.Uniform(60, 200), rng.Uniform(60, 220));
        cv::fillConvexPoly(img, poly, paper, cv::LINE_AA);
        // Text is written on a copy and taken over through the paper's outline, so lines that run
        // past the sheet do not end up on the table. Later sheets cover earlier ones.
        cv::Mat layer = img.clone();
        cv::Point2f c = rr.center;
        for (int l = 0; l < 8; ++l) {
            std::string line;
            int n = rng.Int(4, 14);
            for (int k = 0; k < n; ++k) line.push_back(rng.Chance(0.15) ? ' ' : char('a' + rng.Int(0, 25)));
            cv::putText(layer, line, cv::Point(int(c.x - rr.size.width / 2.5), int(c.y - rr.size.height / 3 + l * 14)),
                        cv::FONT_HERSHEY_SIMPLEX, 0.4, cv::Scalar(40, 40, 40), 1, cv::LINE_AA);
        }
        cv::Mat mask(size, CV_8UC1, cv::Scalar(0));
        cv::fillConvexPoly(mask, poly, cv::Scalar(255));
        layer.copyTo(img, mask);
    }
    for (int i = 0; i < 60; ++i) RandomShape(img, rng, all, 8, 70, HsvColour(rng.Uniform(0, 180), rng.Uniform(40, 255), rng.Uniform(30, 250)));
    for (int i = 0; i < 8; ++i) {  // pens and cables
        cv::Point a(rng.Int(0, size.width), rng.Int(0, size.height));
        cv::Point b(rng.Int(0, size.width), rng.Int(0, size.height));
        cv::line(img, a, b, HsvColour(rng.Uniform(0, 180), 200, rng.Uniform(40, 200)), rng.Int(3, 9), cv::LINE_AA);
    }
    for (int i = 0; i < 4; ++i) {  // cups seen from above
        cv::Point c(rng.Int(0, size.width), rng.Int(0, size.height));
        int r = rng.Int(size.width / 20, size.width / 9);
        cv::circle(img, c, r, HsvColour(rng.Uniform(0, 180), 80, 220), cv::FILLED, cv::LINE_AA);
        cv::circle(img, c, r * 3 / 4, HsvColour(15, 200, 60), cv::FILLED, cv::LINE_AA);
    }
    cv::GaussianBlur(img, img, {3, 3}, 0.7);
    return img;
}

// Slots count row by row from the top left. The space left over is split evenly before, between
// and after the cards; whole-number division can leave a few pixels more at the right and bottom.
cv::Point SheetLayout::SlotOrigin(int slot) {
    const int gapX = (kPageWidthPx - kColumns * kCardWidthPx) / (kColumns + 1);
    const int gapY = (kPageHeightPx - kRows * kCardHeightPx) / (kRows + 1);
    int c = slot % kColumns, r = slot / kColumns;
    return {gapX + c * (kCardWidthPx + gapX), gapY + r * (kCardHeightPx + gapY)};
}

cv::Mat DrawSheet(const std::vector<cv::Mat>& cards) {
    cv::Mat page(SheetLayout::kPageHeightPx, SheetLayout::kPageWidthPx, CV_8UC3, cv::Scalar(255, 255, 255));
    const cv::Scalar mark(150, 150, 150);
    for (std::size_t i = 0; i < cards.size() && i < 9; ++i) {
        cv::Point o = SheetLayout::SlotOrigin(int(i));
        cv::Mat card = cards[i];
        if (card.size() != cv::Size(kCardWidthPx, kCardHeightPx)) cv::resize(card, card, {kCardWidthPx, kCardHeightPx}, 0, 0, cv::INTER_AREA);
        card.copyTo(page(cv::Rect(o, card.size())));
        // Cut marks just outside the corners.
        for (cv::Point c : {o, o + cv::Point(kCardWidthPx, 0), o + cv::Point(0, kCardHeightPx), o + cv::Point(kCardWidthPx, kCardHeightPx)}) {
            // Signs point away from the card: the top left corner has -1, -1 and the bottom right
            // 1, 1. The marks start 8 pixels out, so no ink touches the card.
            int sx = c.x == o.x ? -1 : 1, sy = c.y == o.y ? -1 : 1;
            cv::line(page, c + cv::Point(sx * 8, 0), c + cv::Point(sx * 40, 0), mark, 2);
            cv::line(page, c + cv::Point(0, sy * 8), c + cv::Point(0, sy * 40), mark, 2);
        }
    }
    return page;
}

namespace {

struct PngData {
    int width = 0, height = 0;
    std::string idat;
};

// PNG numbers have the high byte first. That byte is widened before the shift, as 128 or more
// moved up 24 places does not fit an int.
std::uint32_t Be32(const unsigned char* p) { return (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// Walks the chunks and gathers what a PDF needs without decoding pixels. An unreadable file
// arrives as an empty string and is reported as not being a PNG.
bool ReadPng(const std::filesystem::path& file, PngData& png, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    static const unsigned char kSig[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    // 33 is the 8-byte signature plus an IHDR chunk: 4 length, 4 type, 13 data and 4 checksum.
    if (bytes.size() < 33 || !std::equal(kSig, kSig + 8, b)) {
        if (error) *error = file.string() + ": not a PNG file";
        return false;
    }
    std::size_t pos = 8;
    bool header = false;
    while (pos + 12 <= bytes.size()) {
        std::uint32_t len = Be32(b + pos);
        std::string type(bytes.data() + pos + 4, 4);
        if (pos + 12 + std::size_t(len) > bytes.size()) break;
        const unsigned char* data = b + pos + 8;
        if (type == "IHDR" && len >= 13) {
            png.width = int(Be32(data));
            png.height = int(Be32(data + 4));
            // These bytes are bit depth, colour type (2 is RGB) and interlacing. The PDF states
            // this one format for each image, so another kind would come out garbled.
            if (data[8] != 8 || data[9] != 2 || data[12] != 0) {
                if (error) *error = file.string() + ": expected an 8-bit RGB PNG without interlacing";
                return false;
            }
            header = true;
        } else if (type == "IDAT") {
            // An encoder may split one compressed stream over several IDAT chunks; joined in file
            // order they are whole again.
            png.idat.append(reinterpret_cast<const char*>(data), len);
        } else if (type == "IEND") {
            break;
        }
        pos += 12 + len;
    }
    if (!header || png.idat.empty()) {
        if (error) *error = file.string() + ": PNG without image data";
        return false;
    }
    return true;
}

}  // namespace

// Builds the whole document in memory, noting the byte offset of each object for the table at the
// end, and writes it in one go. A PNG that fails to load therefore ends the call before anything
// is written. error may be null.
bool WriteSheetPdf(const std::filesystem::path& out, const std::vector<std::vector<std::filesystem::path>>& pages,
                   std::string* error) {
    // Card slots are in 300 dpi pixels, PDF in points of 1/72 inch: 300 pixels are 72 points. The
    // page is A4, about 595.3 by 841.9 points.
    const double ptPerPx = 72.0 / 300.0;
    const double pageW = 210.0 / 25.4 * 72.0, pageH = 297.0 / 25.4 * 72.0;
    const double cardW = kCardWidthMm / 25.4 * 72.0, cardH = kCardHeightMm / 25.4 * 72.0;

    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;  // offsets[i] is object i+1
    // Must be called right before an object's text is added, as it records the current end of pdf.
    // The list grows to the highest number seen; the entries for objects 1 and 2 stay 0 until
    // those are written at the end.
    auto begin = [&](int id) {
        if (int(offsets.size()) < id) offsets.resize(id);
        offsets[id - 1] = pdf.size();
        pdf += std::to_string(id) + " 0 obj\n";
    };
    // Object numbers: 1 catalog, 2 pages, then per page: page, contents, one per image.
    int next = 3;
    std::vector<int> pageIds;
    std::string body;
    for (const auto& files : pages) {
        // With nine images on the first page: page 3, contents 4, images 5 to 13, and the next
        // page is 14.
        int pageId = next++;
        int contentsId = next++;
        pageIds.push_back(pageId);
        std::string resources, content;
        std::vector<std::pair<int, PngData>> images;
        for (std::size_t i = 0; i < files.size() && i < 9; ++i) {
            PngData png;
            if (!ReadPng(files[i], png, error)) return false;
            int imgId = next++;
            std::string name = "Im" + std::to_string(i);
            resources += "/" + name + " " + std::to_string(imgId) + " 0 R ";
            cv::Point o = SheetLayout::SlotOrigin(int(i));
            // PDF counts y from the bottom, pixels from the top: a card 100 pixels down has its
            // lower edge at page height - 24 - card height.
            double x = o.x * ptPerPx, y = pageH - o.y * ptPerPx - cardH;
            char buf[200];
            // PDF draws an image into a unit square; cm stretches that to card size and moves it,
            // and q and Q keep the change from the marks below.
            std::snprintf(buf, sizeof buf, "q %.3f 0 0 %.3f %.3f %.3f cm /%s Do Q\n", cardW, cardH, x, y, name.c_str());
            content += buf;
            for (int cx = 0; cx < 2; ++cx)
                for (int cy = 0; cy < 2; ++cy) {
                    double px = x + cx * cardW, py = y + cy * cardH;
                    double sx = cx ? 1 : -1, sy = cy ? 1 : -1;
                    std::snprintf(buf, sizeof buf, "0.6 G 0.5 w %.2f %.2f m %.2f %.2f l S %.2f %.2f m %.2f %.2f l S\n", px + sx * 2,
                                  py, px + sx * 10, py, px, py + sy * 2, px, py + sy * 10);
                    content += buf;
                }
            images.emplace_back(imgId, std::move(png));
        }
        begin(pageId);
        char buf[300];
        std::snprintf(buf, sizeof buf, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %.3f %.3f] /Contents %d 0 R /Resources << /XObject << %s>> >> >>\nendobj\n",
                      pageW, pageH, contentsId, resources.c_str());
        pdf += buf;
        begin(contentsId);
        pdf += "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream\nendobj\n";
        for (auto& [id, png] : images) {
            begin(id);
            // The IDAT data is a zlib stream, which is what FlateDecode reads. Predictor 15
            // announces that each row starts with a PNG filter byte, and Colors and Columns give
            // the row length needed to undo it.
            pdf += "<< /Type /XObject /Subtype /Image /Width " + std::to_string(png.width) + " /Height " + std::to_string(png.height) +
                   " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /DecodeParms << /Predictor 15 /Colors 3 "
                   "/BitsPerComponent 8 /Columns " + std::to_string(png.width) + " >> /Length " + std::to_string(png.idat.size()) +
                   " >>\nstream\n";
            pdf += png.idat;
            pdf += "\nendstream\nendobj\n";
        }
    }
    // These two can be written last because other objects refer to them by number; by now the page
    // ids are known.
    begin(1);
    pdf += "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    begin(2);
    pdf += "<< /Type /Pages /Kids [";
    for (int id : pageIds) pdf += std::to_string(id) + " 0 R ";
    pdf += "] /Count " + std::to_string(pageIds.size()) + " >>\nendobj\n";
    std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t off : offsets) {
        char buf[24];
        // Entries have to be exactly 20 bytes, hence the padding and the space before the line
        // end.
        std::snprintf(buf, sizeof buf, "%010zu 00000 n \n", off);
        pdf += buf;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";

    // Written beside the target and renamed at the end, so a failed write leaves an older file in
    // place.
    std::filesystem::path tmp = out;
    tmp += ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(pdf.data(), std::streamsize(pdf.size()));
        if (!f) {
            if (error) *error = out.string() + ": cannot be written";
            std::filesystem::remove(tmp);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, out, ec);
    if (ec) {
        if (error) *error = out.string() + ": " + ec.message();
        std::filesystem::remove(tmp);
        return false;
    }
    return true;
}

}  // namespace kestrel::cards
