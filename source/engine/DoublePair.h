#pragma once

#include <cmath>
#include <cstdint>

// Two doubles side by side, so that two lines or two channels of the engine are computed in one
// pass. Every lane goes through exactly the IEEE operations of the scalar code (no fused
// multiply-adds, no reassociation), so results are bit-identical to one-at-a-time processing.
// On x86-64 this is SSE2, which every x86-64 processor has; elsewhere two plain doubles.

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
    #include <emmintrin.h>
    #define HOV_DOUBLE_PAIR_SSE2 1
#else
    #define HOV_DOUBLE_PAIR_SSE2 0
#endif

#if HOV_DOUBLE_PAIR_SSE2

// Two 32-bit integers, as produced by truncating a DoublePair.
struct IntPair
{
    __m128i v;

    int lane0() const noexcept { return _mm_cvtsi128_si32 (v); }
    int lane1() const noexcept { return _mm_cvtsi128_si32 (_mm_shuffle_epi32 (v, 1)); }
    // Both lanes, where neither is negative (indices): one move out of the register, not two.
    void nonNegativeLanes (uint32_t& a, uint32_t& b) const noexcept
    {
    #if defined(__x86_64__) || defined(_M_X64) || defined(_M_AMD64)
        const auto both = static_cast<uint64_t> (_mm_cvtsi128_si64 (v));
        a = static_cast<uint32_t> (both);
        b = static_cast<uint32_t> (both >> 32);
    #else
        a = static_cast<uint32_t> (lane0());
        b = static_cast<uint32_t> (lane1());
    #endif
    }
    IntPair operator& (int m) const noexcept { return { _mm_and_si128 (v, _mm_set1_epi32 (m)) }; }
    IntPair operator+ (int m) const noexcept { return { _mm_add_epi32 (v, _mm_set1_epi32 (m)) }; }
    bool operator== (IntPair o) const noexcept { return (_mm_movemask_epi8 (_mm_cmpeq_epi32 (v, o.v)) & 0xFF) == 0xFF; }
    bool operator!= (IntPair o) const noexcept { return ! (*this == o); }
    static IntPair of (int a, int b) noexcept { return { _mm_setr_epi32 (a, b, 0, 0) }; }
};

struct DoublePair
{
    __m128d v;

    DoublePair() noexcept : v (_mm_setzero_pd()) {}
    DoublePair (__m128d x) noexcept : v (x) {}
    DoublePair (double lane0, double lane1) noexcept : v (_mm_setr_pd (lane0, lane1)) {}
    explicit DoublePair (double both) noexcept : v (_mm_set1_pd (both)) {}

    static DoublePair load (const double* p) noexcept { return _mm_loadu_pd (p); }
    static DoublePair fromFloats (const float* p) noexcept // (p[0], p[1]) widened
    {
        return _mm_cvtps_pd (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (p)));
    }
    // first = (p0[0], p1[0]), second = (p0[1], p1[1]), widened: two neighbours from each of two places.
    static void loadNeighbours (const float* p0, const float* p1, DoublePair& first, DoublePair& second) noexcept
    {
        const __m128 x0 = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (p0));
        const __m128 x1 = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (p1));
        const __m128 mixed = _mm_unpacklo_ps (x0, x1);
        first = _mm_cvtps_pd (mixed);
        second = _mm_cvtps_pd (_mm_movehl_ps (mixed, mixed));
    }
    // The four floats from p0 and from p1, widened and paired: out[k] = (p0[k], p1[k]).
    static void loadFourNeighbours (const float* p0, const float* p1, DoublePair* out) noexcept
    {
        const __m128 x0 = _mm_loadu_ps (p0);
        const __m128 x1 = _mm_loadu_ps (p1);
        const __m128 low = _mm_unpacklo_ps (x0, x1), high = _mm_unpackhi_ps (x0, x1);
        out[0] = _mm_cvtps_pd (low);
        out[1] = _mm_cvtps_pd (_mm_movehl_ps (low, low));
        out[2] = _mm_cvtps_pd (high);
        out[3] = _mm_cvtps_pd (_mm_movehl_ps (high, high));
    }
    void store (double* p) const noexcept { _mm_storeu_pd (p, v); }
    double lane0() const noexcept { return _mm_cvtsd_f64 (v); }
    double lane1() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

    friend DoublePair operator+ (DoublePair a, DoublePair b) noexcept { return _mm_add_pd (a.v, b.v); }
    friend DoublePair operator- (DoublePair a, DoublePair b) noexcept { return _mm_sub_pd (a.v, b.v); }
    friend DoublePair operator* (DoublePair a, DoublePair b) noexcept { return _mm_mul_pd (a.v, b.v); }

    // (a.lane0, b.lane0) and (a.lane1, b.lane1)
    static DoublePair lows (DoublePair a, DoublePair b) noexcept { return _mm_unpacklo_pd (a.v, b.v); }
    static DoublePair highs (DoublePair a, DoublePair b) noexcept { return _mm_unpackhi_pd (a.v, b.v); }

    // x < y ? x : y and x > y ? x : y, lane by lane
    static DoublePair min (DoublePair x, DoublePair y) noexcept { return _mm_min_pd (x.v, y.v); }
    static DoublePair max (DoublePair x, DoublePair y) noexcept { return _mm_max_pd (x.v, y.v); }

    // x + add where x < 0, else x (adding 0.0 instead leaves every non-negative x as it is)
    static DoublePair addWhereNegative (DoublePair x, DoublePair add) noexcept
    {
        return _mm_add_pd (x.v, _mm_and_pd (_mm_cmplt_pd (x.v, _mm_setzero_pd()), add.v));
    }
    // x - sub where x >= limit, else x
    static DoublePair subtractWhereAtLeast (DoublePair x, DoublePair limit, DoublePair sub) noexcept
    {
        return _mm_sub_pd (x.v, _mm_and_pd (_mm_cmpge_pd (x.v, limit.v), sub.v));
    }
    // whether either lane of x is at least limit
    static bool anyAtLeast (DoublePair x, DoublePair limit) noexcept { return _mm_movemask_pd (_mm_cmpge_pd (x.v, limit.v)) != 0; }
    // 0 where |x| < threshold, else x
    static DoublePair flushTiny (DoublePair x, DoublePair threshold) noexcept
    {
        const __m128d magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), x.v);
        return _mm_andnot_pd (_mm_cmplt_pd (magnitude, threshold.v), x.v);
    }

    // static_cast<int> of each lane (truncation) and back
    IntPair truncate() const noexcept { return { _mm_cvttpd_epi32 (v) }; }
    static DoublePair fromInts (IntPair i) noexcept { return _mm_cvtepi32_pd (i.v); }

    // Each lane rounded to float and widened again: static_cast<double> (static_cast<float> (x)).
    DoublePair roundedToFloat() const noexcept { return _mm_cvtps_pd (_mm_cvtpd_ps (v)); }

    // Each lane as a float, 0 where its magnitude is below threshold.
    void storeFloatsFlushed (float threshold, float* lane0Out, float* lane1Out) const noexcept
    {
        const __m128 f = _mm_cvtpd_ps (v);
        const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), f);
        const __m128 kept = _mm_andnot_ps (_mm_cmplt_ps (magnitude, _mm_set1_ps (threshold)), f);
        _mm_store_ss (lane0Out, kept);
        _mm_store_ss (lane1Out, _mm_shuffle_ps (kept, kept, 1));
    }
    // Both lanes as floats to out[0] and out[1].
    void storeFloats (float* out) const noexcept { _mm_storel_pi (reinterpret_cast<__m64*> (out), _mm_cvtpd_ps (v)); }
    void storeFloats (float* lane0Out, float* lane1Out) const noexcept
    {
        const __m128 f = _mm_cvtpd_ps (v);
        _mm_store_ss (lane0Out, f);
        _mm_store_ss (lane1Out, _mm_shuffle_ps (f, f, 1));
    }
};

#else

struct IntPair
{
    int a = 0, b = 0;

    int lane0() const noexcept { return a; }
    int lane1() const noexcept { return b; }
    void nonNegativeLanes (uint32_t& x, uint32_t& y) const noexcept
    {
        x = static_cast<uint32_t> (a);
        y = static_cast<uint32_t> (b);
    }
    IntPair operator& (int m) const noexcept { return { a & m, b & m }; }
    IntPair operator+ (int m) const noexcept { return { a + m, b + m }; }
    bool operator== (IntPair o) const noexcept { return a == o.a && b == o.b; }
    bool operator!= (IntPair o) const noexcept { return ! (*this == o); }
    static IntPair of (int x, int y) noexcept { return { x, y }; }
};

struct DoublePair
{
    double a = 0.0, b = 0.0;

    DoublePair() noexcept = default;
    DoublePair (double lane0, double lane1) noexcept : a (lane0), b (lane1) {}
    explicit DoublePair (double both) noexcept : a (both), b (both) {}

    static DoublePair load (const double* p) noexcept { return { p[0], p[1] }; }
    static DoublePair fromFloats (const float* p) noexcept { return { p[0], p[1] }; }
    static void loadNeighbours (const float* p0, const float* p1, DoublePair& first, DoublePair& second) noexcept
    {
        first = { p0[0], p1[0] };
        second = { p0[1], p1[1] };
    }
    static void loadFourNeighbours (const float* p0, const float* p1, DoublePair* out) noexcept
    {
        for (int k = 0; k < 4; ++k)
            out[k] = { p0[k], p1[k] };
    }
    void store (double* p) const noexcept { p[0] = a; p[1] = b; }
    double lane0() const noexcept { return a; }
    double lane1() const noexcept { return b; }

    friend DoublePair operator+ (DoublePair x, DoublePair y) noexcept { return { x.a + y.a, x.b + y.b }; }
    friend DoublePair operator- (DoublePair x, DoublePair y) noexcept { return { x.a - y.a, x.b - y.b }; }
    friend DoublePair operator* (DoublePair x, DoublePair y) noexcept { return { x.a * y.a, x.b * y.b }; }

    static DoublePair lows (DoublePair x, DoublePair y) noexcept { return { x.a, y.a }; }
    static DoublePair highs (DoublePair x, DoublePair y) noexcept { return { x.b, y.b }; }
    static DoublePair min (DoublePair x, DoublePair y) noexcept { return { x.a < y.a ? x.a : y.a, x.b < y.b ? x.b : y.b }; }
    static DoublePair max (DoublePair x, DoublePair y) noexcept { return { x.a > y.a ? x.a : y.a, x.b > y.b ? x.b : y.b }; }

    static DoublePair addWhereNegative (DoublePair x, DoublePair add) noexcept
    {
        return { x.a < 0.0 ? x.a + add.a : x.a, x.b < 0.0 ? x.b + add.b : x.b };
    }
    static DoublePair subtractWhereAtLeast (DoublePair x, DoublePair limit, DoublePair sub) noexcept
    {
        return { x.a >= limit.a ? x.a - sub.a : x.a, x.b >= limit.b ? x.b - sub.b : x.b };
    }
    static bool anyAtLeast (DoublePair x, DoublePair limit) noexcept { return x.a >= limit.a || x.b >= limit.b; }
    static DoublePair flushTiny (DoublePair x, DoublePair threshold) noexcept
    {
        return { std::fabs (x.a) < threshold.a ? 0.0 : x.a, std::fabs (x.b) < threshold.b ? 0.0 : x.b };
    }

    IntPair truncate() const noexcept { return { static_cast<int> (a), static_cast<int> (b) }; }
    static DoublePair fromInts (IntPair i) noexcept { return { static_cast<double> (i.a), static_cast<double> (i.b) }; }
    DoublePair roundedToFloat() const noexcept
    {
        return { static_cast<double> (static_cast<float> (a)), static_cast<double> (static_cast<float> (b)) };
    }

    void storeFloatsFlushed (float threshold, float* lane0Out, float* lane1Out) const noexcept
    {
        const auto fa = static_cast<float> (a), fb = static_cast<float> (b);
        *lane0Out = std::fabs (fa) < threshold ? 0.0f : fa;
        *lane1Out = std::fabs (fb) < threshold ? 0.0f : fb;
    }
    void storeFloats (float* out) const noexcept { storeFloats (out, out + 1); }
    void storeFloats (float* lane0Out, float* lane1Out) const noexcept
    {
        *lane0Out = static_cast<float> (a);
        *lane1Out = static_cast<float> (b);
    }
};

#endif
