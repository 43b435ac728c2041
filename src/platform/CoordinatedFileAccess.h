#pragma once

#include "platform/FileCoordinator.h"
#include "platform/FileError.h"

#include <QString>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace sarvinel {

// What a writer intends with the item it writes. Raw values are those
// stored files and callers agree on; exactly one is passed per write.
enum class FileWritingOption {
    forDeleting = 1,
    forMoving = 2,
    forMerging = 4,
    forReplacing = 8,
};

namespace detail {

// The accessor's outcome for one call: not run, succeeded with a value,
// or failed with the accessor's error.
template <typename Result>
class AccessorOutcome {
public:
    template <typename Call>
    void record(Call &&call) noexcept
    {
        try {
            if constexpr (std::is_void_v<Result>) {
                call();
                m_value.emplace();
            } else {
                m_value.emplace(call());
            }
        } catch (...) {
            m_error = std::current_exception();
        }
    }

    // Decides in the fixed order: the coordinator's error, then the
    // accessor's error, then "never ran", else the accessor's value.
    Result finish(std::optional<FileError> coordinatorError, FileError neverRan)
    {
        if (coordinatorError)
            throw std::move(*coordinatorError);
        if (m_error)
            std::rethrow_exception(m_error);
        if (!m_value)
            throw std::move(neverRan);
        if constexpr (!std::is_void_v<Result>)
            return std::move(*m_value);
    }

private:
    using Stored = std::conditional_t<std::is_void_v<Result>, std::monostate, Result>;
    std::optional<Stored> m_value;
    std::exception_ptr m_error;
};

template <typename Accessor, typename... Args>
using AccessorResult = std::remove_cvref_t<std::invoke_result_t<Accessor &, Args...>>;

inline int rawValue(FileWritingOption option)
{
    return static_cast<int>(option);
}

} // namespace detail

// Reads an item inside a coordination: blocks until no writer holds it (or a
// folder above or an item inside it), calls the accessor once with the path
// and returns its value. Throws the coordinator's error, else the accessor's
// error unchanged, else FileError fileReadUnknown when the accessor never ran.
template <typename Accessor>
auto coordinatedRead(const QString &path, Accessor &&accessor) -> detail::AccessorResult<Accessor, const QString &>
{
    using Result = detail::AccessorResult<Accessor, const QString &>;
    detail::AccessorOutcome<Result> outcome;
    std::optional<FileError> error = FileCoordinator::current().coordinate(
        {FileClaim{path, false, 0}}, [&] { outcome.record([&]() -> decltype(auto) { return accessor(path); }); });
    return outcome.finish(std::move(error), FileError::readUnknown());
}

// Writes an item inside a coordination, alone. Errors as coordinatedRead,
// with fileWriteUnknown when the accessor never ran.
template <typename Accessor>
auto coordinatedWrite(const QString &path, FileWritingOption option, Accessor &&accessor)
    -> detail::AccessorResult<Accessor, const QString &>
{
    using Result = detail::AccessorResult<Accessor, const QString &>;
    detail::AccessorOutcome<Result> outcome;
    std::optional<FileError> error = FileCoordinator::current().coordinate(
        {FileClaim{path, true, detail::rawValue(option)}},
        [&] { outcome.record([&]() -> decltype(auto) { return accessor(path); }); });
    return outcome.finish(std::move(error), FileError::writeUnknown());
}

// Reads one item while writing another; the accessor gets the read path first.
template <typename Accessor>
auto coordinatedReadWrite(const QString &readPath, const QString &writePath, FileWritingOption option,
                          Accessor &&accessor) -> detail::AccessorResult<Accessor, const QString &, const QString &>
{
    using Result = detail::AccessorResult<Accessor, const QString &, const QString &>;
    detail::AccessorOutcome<Result> outcome;
    std::optional<FileError> error = FileCoordinator::current().coordinate(
        {FileClaim{readPath, false, 0}, FileClaim{writePath, true, detail::rawValue(option)}},
        [&] { outcome.record([&]() -> decltype(auto) { return accessor(readPath, writePath); }); });
    return outcome.finish(std::move(error), FileError::writeUnknown());
}

// True when both paths name the same file after removing "." and ".."
// lexically (links are not resolved).
bool isSameStandardizedPath(const QString &a, const QString &b);

// Moves or rewrites source into target: source is claimed for moving and
// target for replacing, and the accessor gets the source first. When both
// paths are the same file this is a write of it for replacing, and the
// accessor gets that one path twice.
template <typename Accessor>
auto coordinatedMove(const QString &source, const QString &target, Accessor &&accessor)
    -> detail::AccessorResult<Accessor, const QString &, const QString &>
{
    if (isSameStandardizedPath(source, target)) {
        return coordinatedWrite(source, FileWritingOption::forReplacing,
                                [&](const QString &path) -> decltype(auto) { return accessor(path, path); });
    }
    using Result = detail::AccessorResult<Accessor, const QString &, const QString &>;
    detail::AccessorOutcome<Result> outcome;
    std::optional<FileError> error = FileCoordinator::current().coordinate(
        {FileClaim{source, true, detail::rawValue(FileWritingOption::forMoving)},
         FileClaim{target, true, detail::rawValue(FileWritingOption::forReplacing)}},
        [&] { outcome.record([&]() -> decltype(auto) { return accessor(source, target); }); });
    return outcome.finish(std::move(error), FileError::writeUnknown());
}

} // namespace sarvinel
