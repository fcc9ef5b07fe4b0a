#include "Fft.h"

#include <cmath>
#include <utility>

namespace acoustics
{
namespace
{
constexpr double pi = 3.14159265358979323846;
} // namespace

std::size_t nextPowerOfTwo (std::size_t atLeast)
{
    std::size_t n = 1;
    while (n < atLeast)
        n <<= 1;
    return n;
}

Fft::Fft (std::size_t size) : n (size), bitReversed (size), twiddles (size / 2)
{
    std::size_t bits = 0;
    while ((std::size_t { 1 } << bits) < n)
        ++bits;
    for (std::size_t i = 0; i < n; ++i)
    {
        std::size_t r = 0;
        for (std::size_t b = 0; b < bits; ++b)
            r |= ((i >> b) & 1u) << (bits - 1 - b);
        bitReversed[i] = r;
    }
    // Each factor from its own angle: a recurrence would gather rounding over long transforms.
    for (std::size_t k = 0; k < twiddles.size(); ++k)
    {
        const double angle = -2.0 * pi * static_cast<double> (k) / static_cast<double> (n);
        twiddles[k] = { std::cos (angle), std::sin (angle) };
    }
}

void Fft::transform (std::complex<double>* data, bool inverse) const noexcept
{
    for (std::size_t i = 0; i < n; ++i)
        if (i < bitReversed[i])
            std::swap (data[i], data[bitReversed[i]]);

    // Written out in real arithmetic: the library's complex product guards against infinities
    // on every call, which would cost more than the butterfly itself.
    const double sign = inverse ? -1.0 : 1.0;
    for (std::size_t half = 1; half < n; half <<= 1)
    {
        const std::size_t stride = n / (2 * half);
        for (std::size_t start = 0; start < n; start += 2 * half)
            for (std::size_t k = 0; k < half; ++k)
            {
                const double wr = twiddles[k * stride].real(), wi = sign * twiddles[k * stride].imag();
                auto& even = data[start + k];
                auto& odd = data[start + k + half];
                const double re = wr * odd.real() - wi * odd.imag();
                const double im = wr * odd.imag() + wi * odd.real();
                odd = { even.real() - re, even.imag() - im };
                even = { even.real() + re, even.imag() + im };
            }
    }
}

std::vector<std::complex<double>> realSpectrum (const std::vector<double>& signal)
{
    const std::size_t n = signal.size();
    if (n == 0)
        return {};

    if (nextPowerOfTwo (n) == n)
    {
        std::vector<std::complex<double>> data (signal.begin(), signal.end());
        Fft (n).forward (data.data());
        data.resize (n / 2 + 1);
        return data;
    }

    // Bluestein: with nk = (n^2 + k^2 - (k - n)^2) / 2 the transform becomes a convolution with a
    // chirp, done by power-of-two transforms of at least 2N - 1 points. The chirp's phase is
    // taken from n^2 mod 2N, exact in integers, so long signals keep their accuracy.
    std::vector<std::complex<double>> chirp (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const auto square = static_cast<unsigned long long> (i) * i % (2ull * n);
        const double angle = -pi * static_cast<double> (square) / static_cast<double> (n);
        chirp[i] = { std::cos (angle), std::sin (angle) };
    }

    const Fft fft (nextPowerOfTwo (2 * n - 1));
    const std::size_t m = fft.size();
    std::vector<std::complex<double>> a (m), b (m);
    for (std::size_t i = 0; i < n; ++i)
        a[i] = signal[i] * chirp[i];
    b[0] = std::conj (chirp[0]);
    for (std::size_t i = 1; i < n; ++i)
        b[i] = b[m - i] = std::conj (chirp[i]);

    fft.forward (a.data());
    fft.forward (b.data());
    for (std::size_t i = 0; i < m; ++i)
        a[i] *= b[i];
    fft.inverse (a.data());

    std::vector<std::complex<double>> spectrum (n / 2 + 1);
    for (std::size_t k = 0; k < spectrum.size(); ++k)
        spectrum[k] = chirp[k] * a[k] / static_cast<double> (m);
    return spectrum;
}
} // namespace acoustics
