#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#if ! JUCE_WINDOWS
 #include <csignal>
 #include <fcntl.h>
 #include <unistd.h>
#endif

// Ends the test run when one watched state load takes longer than its limit: a load that never
// returns would otherwise stall the run for ever, and it cannot be interrupted. Before ending,
// the bytes of that load are written next to the test executable so the case can be replayed,
// and the load's index is reported. Where the platform has signals, a load that crashes (a
// stack overflow, a read outside its buffer) is reported the same way before the crash ends
// the run.
class LoadWatchdog
{
public:
    explicit LoadWatchdog (std::string name, std::chrono::milliseconds limit = std::chrono::seconds (1))
        : runName (std::move (name)), timeLimit (limit), thread ([this] { watch(); })
    {
        catchCrashes (this);
    }

    ~LoadWatchdog()
    {
        catchCrashes (nullptr);
        {
            std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }
        wake.notify_one();
        thread.join();
    }

    template <typename Load>
    void run (int index, const juce::MemoryBlock& bytes, Load&& load)
    {
        crashReport = { &bytes, fileFor (index).getFullPathName().toStdString(), messageFor (index, bytes, "crashed") };
        {
            std::lock_guard<std::mutex> lock (mutex);
            current = Watched { index, &bytes, Clock::now() };
        }
        load();
        std::lock_guard<std::mutex> lock (mutex);
        current.reset();
        crashReport.bytes = nullptr;
    }

    // Where the bytes of an overdue load are written.
    juce::File fileFor (int index) const
    {
        return directory.getChildFile (juce::String (runName) + "-" + juce::String (index) + ".bin");
    }

private:
    using Clock = std::chrono::steady_clock;
    struct Watched
    {
        int index;
        const juce::MemoryBlock* bytes;
        Clock::time_point start;
    };

    void watch()
    {
        std::unique_lock<std::mutex> lock (mutex);
        while (! stopping)
        {
            wake.wait_for (lock, std::chrono::milliseconds (20));
            if (current.has_value() && Clock::now() - current->start > timeLimit)
                fail (*current);
        }
    }

    std::string messageFor (int index, const juce::MemoryBlock& bytes, const std::string& what) const
    {
        return "\nFAILED: " + runName + ": load " + std::to_string (index) + " " + what + "; its "
               + std::to_string (bytes.getSize()) + " bytes are in " + fileFor (index).getFullPathName().toStdString() + "\n";
    }

    [[noreturn]] void fail (const Watched& overdue) const
    {
        fileFor (overdue.index).replaceWithData (overdue.bytes->getData(), overdue.bytes->getSize());
        const auto message = messageFor (overdue.index, *overdue.bytes,
                                         "took longer than " + std::to_string (timeLimit.count()) + " ms and was given up");
        std::fputs (message.c_str(), stderr);
        std::fflush (nullptr);
        std::_Exit (1);
    }

    // Prepared before each load, so that the crash handler only writes.
    struct CrashReport
    {
        const juce::MemoryBlock* bytes = nullptr;
        std::string path, message;
    };

#if JUCE_WINDOWS
    static void catchCrashes (LoadWatchdog*) {}
#else
    static inline LoadWatchdog* crashWatch = nullptr;

    static void onCrash (int signalNumber)
    {
        if (crashWatch != nullptr && crashWatch->crashReport.bytes != nullptr)
        {
            const auto& report = crashWatch->crashReport;
            const int file = ::open (report.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (file >= 0)
            {
                [[maybe_unused]] const auto written = ::write (file, report.bytes->getData(), report.bytes->getSize());
                ::close (file);
            }
            [[maybe_unused]] const auto written = ::write (2, report.message.data(), report.message.size());
        }
        std::signal (signalNumber, SIG_DFL);
        std::raise (signalNumber);
    }

    // On an alternate stack, so that a stack overflow can still be reported.
    static void catchCrashes (LoadWatchdog* watch)
    {
        static std::vector<char> alternateStack (1 << 16);
        static const int signals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };
        static struct sigaction previous[std::size (signals)];
        crashWatch = watch;
        if (watch == nullptr)
        {
            for (size_t i = 0; i < std::size (signals); ++i)
                ::sigaction (signals[i], &previous[i], nullptr);
            return;
        }
        stack_t stack {};
        stack.ss_sp = alternateStack.data();
        stack.ss_size = alternateStack.size();
        ::sigaltstack (&stack, nullptr);
        struct sigaction action {};
        action.sa_handler = onCrash;
        action.sa_flags = SA_ONSTACK;
        sigemptyset (&action.sa_mask);
        for (size_t i = 0; i < std::size (signals); ++i)
            ::sigaction (signals[i], &action, &previous[i]);
    }
#endif

    const std::string runName;
    const std::chrono::milliseconds timeLimit;
    const juce::File directory = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<Watched> current;
    CrashReport crashReport;
    bool stopping = false;
    std::thread thread;
};
