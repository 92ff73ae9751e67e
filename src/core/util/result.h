#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace tavrine {

// An operation's value or the message that says why there is none. Nothing in Tavrine
// throws to the performer: operations that can fail return one of these.
template <typename T>
class Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    static Result failure(QString message) { return Result(std::nullopt, std::move(message)); }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *m_value; }
    T& value() & { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    const T* operator->() const { return &*m_value; }
    const T& operator*() const& { return *m_value; }
    const QString& error() const { return m_error; }

private:
    Result(std::nullopt_t, QString message) : m_error(std::move(message)) {}
    std::optional<T> m_value;
    QString m_error;
};

// A failure message, empty on success: for operations with nothing to return.
struct Status {
    QString error;
    bool ok() const { return error.isEmpty(); }
    explicit operator bool() const { return ok(); }
    static Status success() { return {}; }
    static Status failure(QString message) { return {std::move(message)}; }
};

} // namespace tavrine
