// Owning holders that free what they hold when they go out of scope.
#pragma once
#include <cstdint>

// Deletion policy for a single heap object.
template <typename T>
struct CObjectDeleter
{
    void operator()(T* object) const noexcept { delete object; }
};

// Holds one resource and frees it through Deleter on destruction. Empty is the
// value that means "nothing held" (0 for pointers).
template <typename T, typename Deleter, std::intptr_t Empty>
class CAutoDestructor
{
public:
    CAutoDestructor() noexcept = default;
    explicit CAutoDestructor(T value) noexcept : m_value(value) {}
    virtual ~CAutoDestructor() { Free(); }
    CAutoDestructor(const CAutoDestructor&) = delete;
    CAutoDestructor& operator=(const CAutoDestructor&) = delete;

    T Get() const noexcept { return m_value; }

protected:
    static T EmptyValue() noexcept { return (T)Empty; }

    void Free() noexcept
    {
        if (m_value == EmptyValue()) return;
        Deleter()(m_value);
        m_value = EmptyValue();
    }

    T m_value = EmptyValue();
};

template <typename T>
class CAutoObjectDeleter : public CAutoDestructor<T*, CObjectDeleter<T>, 0>
{
public:
    using CAutoDestructor<T*, CObjectDeleter<T>, 0>::CAutoDestructor;

    // Taking over the object already held must not delete it.
    void Reset(T* object) noexcept
    {
        if (object == this->m_value) return;
        this->Free();
        this->m_value = object;
    }
};
