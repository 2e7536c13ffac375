#pragma once

// Internal helpers over the client's OO API; not part of the layer's interface.

#include "FbError.h"

#include <firebird/Interface.h>
#include <utility>

namespace fb::detail {

Firebird::IMaster* master();
Firebird::IUtil* util();

// Builds an fb::Error from a status vector (messages, SQLCODE, GDS codes, SQLSTATE).
Error errorFromVector(const intptr_t* vector);

// One IStatus plus the wrapper the API calls take; check() turns errors into fb::Error.
class Status
{
public:
    Status() : FStatus(master()->getStatus()), FWrapper(FStatus) {}
    ~Status() { FStatus->dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::CheckStatusWrapper* get() { return &FWrapper; }
    bool failed() const { return FWrapper.getState() & Firebird::IStatus::STATE_ERRORS; }
    void check()
    {
        if (failed())
            throwError();
    }
    [[noreturn]] void throwError();
    void clear() { FWrapper.init(); }

private:
    Firebird::IStatus* FStatus;
    Firebird::CheckStatusWrapper FWrapper;
};

// Owning pointer for API interfaces: release() (or dispose() for disposable ones) on scope exit.
// Calls that release the interface themselves on success (commit, detach, close,
// free) must be followed by drop().
template <class T> class Ref
{
public:
    Ref() = default;
    explicit Ref(T* ptr) : FPtr(ptr) {}
    ~Ref() { reset(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& other) noexcept : FPtr(std::exchange(other.FPtr, nullptr)) {}
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != &other) {
            reset();
            FPtr = std::exchange(other.FPtr, nullptr);
        }
        return *this;
    }

    void reset(T* ptr = nullptr)
    {
        if (FPtr) {
            if constexpr (requires(T * p) { p->release(); })
                FPtr->release();
            else
                FPtr->dispose();
        }
        FPtr = ptr;
    }
    // Forgets the pointer without releasing it (the API already did).
    void drop() { FPtr = nullptr; }
    T* get() const { return FPtr; }
    T* operator->() const { return FPtr; }
    explicit operator bool() const { return FPtr != nullptr; }

private:
    T* FPtr = nullptr;
};

} // namespace fb::detail

namespace fb::detail {

// Whole blob content; the transaction must be active.
QByteArray readBlob(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction, ISC_QUAD id);
// Creates a blob holding the bytes and returns its id.
ISC_QUAD writeBlob(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                   const QByteArray& bytes);

} // namespace fb::detail
