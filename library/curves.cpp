#include "library/curves.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "library/bounded_maths.h"
#include "library/settings_io.h"

double softLimit(double x, double m) {
    if (!(m > 0)) return 0;  // e^(-x/0) would turn the answer into 0/0
    return x >= 0 ? m * (1 - std::exp(-x / m)) : -m * (1 - std::exp(x / m));
}

double rampBetween(double v, double lo, double hi, double a, double b) {
    if (!(v > lo)) return a;
    if (v > hi) return b;
    return a + (v - lo) / (lo - hi) * (a - b);
}

double biasCurve(double x, double m) {
    return std::pow(x, std::log(m) * (-1 / 0.69314718));
}

double gainCurve(double a, double g) {
    if (a < 0.5) return biasCurve(2 * a, 1 - g) / 2;
    return 1 - biasCurve(2 - 2 * a, 1 - g) / 2;
}

// ---- Gamma ------------------------------------------------------------------------------------

namespace {
// The stored exponent is the float 0.68 widened, not the double: results stay identical.
constexpr double unsetGamma = 0.68f;

double gamma = unsetGamma;
bool gammaRead = false;

// The leading plain decimal number of the text, 0 when there is none. A value beyond the double's
// range is no usable exponent either: it reads as 0 too.
double decimalOrZero(const char* text) {
    std::string_view rest(text);
    while (!rest.empty() && isWhiteSpace(rest.front())) rest.remove_prefix(1);
    const DecimalScan scan = scanDecimal(rest);
    if (!scan.hasDigit) return 0;
    const bool negative = rest.front() == '-';
    const bool hasSign = negative || rest.front() == '+';
    const std::string_view number = rest.substr(hasSign ? 1 : 0, scan.length - (hasSign ? 1 : 0));
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value)) return 0;
    return negative ? -value : value;
}

double gammaExponent() {
    if (!gammaRead) {
        const char* text = std::getenv("VELA_GAMMA");
        if (text != nullptr) gamma = decimalOrZero(text);
        if (gamma == 0) gamma = 1.0;
        gammaRead = true;
    }
    return gamma;
}
}  // namespace

// The power of 1 is the value itself: the gamma of 1, the one without VELA_GAMMA, takes no power.
double gammaEncode(const float* v) {
    if (*v == 0 || *v == 1) return *v;
    const double exponent = gammaExponent();
    return exponent == 1 ? *v : std::pow(*v, exponent);
}

double gammaDecode(const float* v) {
    if (*v == 0 || *v == 1) return *v;
    const double exponent = 1 / gammaExponent();
    return exponent == 1 ? *v : std::pow(*v, exponent);
}

namespace {
// The module's gamma tabled from 2^-30 (about 1e-9) up to 2^10, built at its first use; 3e-7 is
// a little over two of a float's last places.
const GammaBounds::Slice* gammaSlices() {
    if (gammaExponent() == 1) return nullptr;
    static const std::vector<GammaBounds::Slice> slices = [] {
        const BracketTable encoded(-30, 10, 3e-7, [](double x) {
            const float v = static_cast<float>(x);
            return double(static_cast<float>(gammaEncode(&v)));
        });
        std::vector<GammaBounds::Slice> table(GammaBounds::keyCount);
        for (std::uint32_t key = 0; key < GammaBounds::keyCount; ++key) {
            const std::uint32_t bits = (GammaBounds::firstKey + key) << GammaBounds::sliceShift;
            float start;
            std::memcpy(&start, &bits, sizeof start);
            double low = 0, high = 0;
            // Rounded to the nearest float, a bound stays on its side of every float.
            table[key] = encoded.bracket(start, start, &low, &high)
                             ? GammaBounds::Slice{static_cast<float>(low), static_cast<float>(high)}
                             : GammaBounds::Slice{NAN, NAN};
        }
        return table;
    }();
    return slices.data();
}
}  // namespace

GammaBounds::GammaBounds() : slices(gammaSlices()) {}

Color* gammaEncodeColor(Color* result, const Color* c) {
    result->r = static_cast<float>(gammaEncode(&c->r));
    result->g = static_cast<float>(gammaEncode(&c->g));
    result->b = static_cast<float>(gammaEncode(&c->b));
    result->scale = c->scale;
    return result;
}

double gammaBrightness(const Color* c) {
    float sum = static_cast<float>(gammaDecode(&c->g));
    sum = static_cast<float>(sum + gammaDecode(&c->r));
    sum = static_cast<float>(sum + gammaDecode(&c->b));
    return gammaEncode(&sum);
}
