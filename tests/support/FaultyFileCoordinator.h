#pragma once

#include "platform/FileCoordinator.h"

namespace sarvinel::testing {

// A coordinator that fails in one chosen way, so tests can see how callers
// handle coordination errors. Put it in place with ScopedFileCoordinator;
// where it lets an accessor run, the shared coordinator runs it.
class FaultyFileCoordinator final : public FileCoordinator {
public:
    enum class Fault {
        none,
        failWithoutAccess, // an error, the accessor not called
        failAfterAccess, // an error although the accessor ran
        skipAccess, // no error, the accessor not called
        crashBetweenSteps, // the accessor ends at its chosen betweenSteps()
    };

    // What crashBetweenSteps throws: nothing after that point runs, as if
    // the process had been killed there.
    struct SimulatedCrash {};

    // A crash comes at the `crashStep`th betweenSteps() (the first, unless
    // told otherwise), counted over every access of the coordinator.
    explicit FaultyFileCoordinator(Fault fault, int crashStep = 1)
        : m_fault(fault)
        , m_crashStep(crashStep)
    {
    }

    // How many betweenSteps() were reached, the crash's included.
    int stepsReached() const { return m_steps; }

    std::optional<FileError> coordinate(const QList<FileClaim> &claims, const std::function<void()> &access) override
    {
        switch (m_fault) {
        case Fault::none:
        case Fault::crashBetweenSteps:
            return FileCoordinator::shared().coordinate(claims, access);
        case Fault::failWithoutAccess:
            return lockingError();
        case Fault::failAfterAccess:
            if (std::optional<FileError> error = FileCoordinator::shared().coordinate(claims, access))
                return error;
            return lockingError();
        case Fault::skipAccess:
            return std::nullopt;
        }
        return std::nullopt;
    }

    void betweenSteps() override
    {
        if (m_fault == Fault::crashBetweenSteps && ++m_steps == m_crashStep)
            throw SimulatedCrash{};
    }

private:
    static FileError lockingError()
    {
        return FileError(FileError::Code::fileLocking, QStringLiteral("The file couldn\u2019t be locked."));
    }

    Fault m_fault;
    int m_crashStep;
    int m_steps = 0;
};

} // namespace sarvinel::testing
