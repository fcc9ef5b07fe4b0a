#pragma once

#include <atomic>
#include <cstdint>

// The few engine values the editor shows, copied by the audio thread after every block.
// One independent atomic per field: a reader may mix fields of two blocks, never a torn value.
struct MeterSnapshot
{
    static constexpr float idleC80Db = 36.0f;

    std::atomic<float> zoneWetPercent[4] { 0.0f, 0.0f, 0.0f, 0.0f };
    std::atomic<float> c80Db { idleC80Db };
    std::atomic<float> guardGainDb { 0.0f };
    std::atomic<bool> guardEngaged { false };
    std::atomic<bool> binauralActive { false };
    std::atomic<int32_t> channelCount { 2 };
    std::atomic<int32_t> layoutCode { 1 };
    std::atomic<float> sampleRate { 48000.0f };
};

static_assert (std::atomic<float>::is_always_lock_free, "meter fields must be lock-free");
static_assert (std::atomic<bool>::is_always_lock_free, "meter flags must be lock-free");
static_assert (std::atomic<int32_t>::is_always_lock_free, "meter counts must be lock-free");
