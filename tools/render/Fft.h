#pragma once

#include <complex>
#include <cstddef>
#include <vector>

// Discrete Fourier transforms for the measures: a radix-2 transform of a fixed power-of-two size,
// and the spectrum of a real signal of any length. Plain C++, double precision throughout.
namespace acoustics
{
class Fft
{
public:
    // `size` must be a power of two (1 included).
    explicit Fft (std::size_t size);

    std::size_t size() const noexcept { return n; }

    // In place, over `size()` values: X(k) = sum x(m) e^(-2 pi i k m / N). The inverse leaves out
    // the 1/N factor.
    void forward (std::complex<double>* data) const noexcept { transform (data, false); }
    void inverse (std::complex<double>* data) const noexcept { transform (data, true); }

private:
    void transform (std::complex<double>* data, bool inverse) const noexcept;

    std::size_t n;
    std::vector<std::size_t> bitReversed;
    std::vector<std::complex<double>> twiddles; // e^(-2 pi i k / N), k < N/2
};

std::size_t nextPowerOfTwo (std::size_t atLeast);

// Bins 0 to N/2 of the spectrum of N real samples, for any N: an exact length-N transform (by
// Bluestein's chirp when N is not a power of two), so the bins lie k * rate / N apart.
std::vector<std::complex<double>> realSpectrum (const std::vector<double>& signal);
} // namespace acoustics
