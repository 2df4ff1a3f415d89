#include "RecordingLogger.h"
#include <mutex>
#include <wrl/client.h>
#include "KXTraceLogger.h"
#include "support/ComException.h"
#include "support/HResult.h"
#include "support/com/ComObject.h"

using Microsoft::WRL::ComPtr;

namespace kx::test {

struct RecordingLogger::Recording
{
    mutable std::mutex lock;
    std::vector<LoggerCall> calls;
    VARIANT_BOOL answers[3] = {VARIANT_TRUE, VARIANT_TRUE, VARIANT_TRUE};
    HRESULT queryFailure = S_OK;
    long created = 0;
    long live = 0;

    void Add(LoggerMethod method, BSTR module, BSTR message, BSTR sourceFile, long line)
    {
        const auto text = [](BSTR s) { return s == nullptr ? std::wstring() : std::wstring(s, ::SysStringLen(s)); };
        LoggerCall call{method,           text(module), text(message),         message == nullptr,
                        text(sourceFile), line,         ::GetCurrentThreadId()};
        std::lock_guard<std::mutex> guard(lock);
        calls.push_back(std::move(call));
    }

    HRESULT Answer(TraceLevel level, VARIANT_BOOL* enabled)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (FAILED(queryFailure)) return queryFailure;
        if (enabled == nullptr) return E_POINTER;
        *enabled = answers[static_cast<int>(level)];
        return S_OK;
    }
};

namespace {

using Recording = RecordingLogger::Recording;

class CRecordingLoggerInstance : public CComObjectRootEx<CComMultiThreadModel>, public IKXTraceLogger
{
public:
    BEGIN_COM_MAP(CRecordingLoggerInstance)
        COM_INTERFACE_ENTRY(IKXTraceLogger)
    END_COM_MAP()

    virtual ~CRecordingLoggerInstance()
    {
        if (m_recording == nullptr) return;
        std::lock_guard<std::mutex> guard(m_recording->lock);
        --m_recording->live;
    }

    void Initialize(std::shared_ptr<Recording> recording)
    {
        m_recording = std::move(recording);
        std::lock_guard<std::mutex> guard(m_recording->lock);
        ++m_recording->created;
        ++m_recording->live;
    }

    STDMETHOD(IsTraceEnabled)(BSTR module, VARIANT_BOOL* enabled) noexcept override
    {
        return Query(LoggerMethod::IsTraceEnabled, TraceLevel::Trace, module, enabled);
    }
    STDMETHOD(EnableTrace)(BSTR module, VARIANT_BOOL enable) noexcept override
    {
        return Record(LoggerMethod::EnableTrace, module, nullptr, nullptr, enable);
    }
    STDMETHOD(IsWarningEnabled)(BSTR module, VARIANT_BOOL* enabled) noexcept override
    {
        return Query(LoggerMethod::IsWarningEnabled, TraceLevel::Warning, module, enabled);
    }
    STDMETHOD(EnableWarning)(BSTR module, VARIANT_BOOL enable) noexcept override
    {
        return Record(LoggerMethod::EnableWarning, module, nullptr, nullptr, enable);
    }
    STDMETHOD(IsErrorEnabled)(BSTR module, VARIANT_BOOL* enabled) noexcept override
    {
        return Query(LoggerMethod::IsErrorEnabled, TraceLevel::Error, module, enabled);
    }
    STDMETHOD(WriteTrace)(BSTR module, BSTR message, BSTR sourceFile, LONG line) noexcept override
    {
        return Record(LoggerMethod::WriteTrace, module, message, sourceFile, line);
    }
    STDMETHOD(EnableError)(BSTR module, VARIANT_BOOL enable) noexcept override
    {
        return Record(LoggerMethod::EnableError, module, nullptr, nullptr, enable);
    }
    STDMETHOD(WriteWarning)(BSTR module, BSTR message, BSTR sourceFile, LONG line) noexcept override
    {
        return Record(LoggerMethod::WriteWarning, module, message, sourceFile, line);
    }
    STDMETHOD(SetOutput)(BSTR target) noexcept override
    {
        return Record(LoggerMethod::SetOutput, nullptr, target, nullptr, 0);
    }
    STDMETHOD(WriteError)(BSTR module, BSTR message, BSTR sourceFile, LONG line) noexcept override
    {
        return Record(LoggerMethod::WriteError, module, message, sourceFile, line);
    }

private:
    HRESULT Record(LoggerMethod method, BSTR module, BSTR message, BSTR sourceFile, long line) noexcept
    {
        return kx::GuardedCall([&]() -> HRESULT {
            m_recording->Add(method, module, message, sourceFile, line);
            return S_OK;
        });
    }
    HRESULT Query(LoggerMethod method, TraceLevel level, BSTR module, VARIANT_BOOL* enabled) noexcept
    {
        RETURN_IF_FAILED(Record(method, module, nullptr, nullptr, 0));
        return m_recording->Answer(level, enabled);
    }

    std::shared_ptr<Recording> m_recording;
};

class CRecordingLoggerFactory : public CComObjectRootEx<CComMultiThreadModel>, public IClassFactory
{
public:
    BEGIN_COM_MAP(CRecordingLoggerFactory)
        COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()

    virtual ~CRecordingLoggerFactory() = default;
    void Initialize(std::shared_ptr<Recording> recording) noexcept { m_recording = std::move(recording); }

    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID iid, void** ppv) noexcept override
    {
        RETURN_HR_IF_NULL(E_POINTER, ppv);
        *ppv = nullptr;
        RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer != nullptr);
        return MakeObjectFor<CRecordingLoggerInstance>(iid, ppv, m_recording);
    }
    STDMETHOD(LockServer)(BOOL lock) noexcept override
    {
        if (lock) g_binaryModule->Lock();
        else g_binaryModule->Unlock();
        return S_OK;
    }

private:
    std::shared_ptr<Recording> m_recording;
};

} // namespace

RecordingLogger::RecordingLogger() : m_recording(std::make_shared<Recording>()) {}

RecordingLogger::~RecordingLogger()
{
    Revoke();
}

HRESULT RecordingLogger::Register() noexcept
{
    Revoke();
    ComPtr<CRecordingLoggerFactory> factory;
    RETURN_IF_FAILED(MakeObject(factory, m_recording));
    return m_registration.RegisterClassObject(CLSID_KXTraceLogger, factory.Get());
}

void RecordingLogger::Revoke() noexcept
{
    m_registration.Revoke();
}

void RecordingLogger::SetEnabledAnswer(TraceLevel level, VARIANT_BOOL enabled)
{
    std::lock_guard<std::mutex> guard(m_recording->lock);
    m_recording->answers[static_cast<int>(level)] = enabled;
}

void RecordingLogger::SetQueryFailure(HRESULT hr)
{
    std::lock_guard<std::mutex> guard(m_recording->lock);
    m_recording->queryFailure = hr;
}

std::vector<LoggerCall> RecordingLogger::Calls() const
{
    std::lock_guard<std::mutex> guard(m_recording->lock);
    return m_recording->calls;
}

std::vector<LoggerCall> RecordingLogger::Writes() const
{
    std::vector<LoggerCall> writes;
    for (LoggerCall& call : Calls()) {
        if (call.method == LoggerMethod::WriteTrace || call.method == LoggerMethod::WriteWarning ||
            call.method == LoggerMethod::WriteError) {
            writes.push_back(std::move(call));
        }
    }
    return writes;
}

void RecordingLogger::Clear()
{
    std::lock_guard<std::mutex> guard(m_recording->lock);
    m_recording->calls.clear();
}

long RecordingLogger::InstancesCreated() const
{
    std::lock_guard<std::mutex> guard(m_recording->lock);
    return m_recording->created;
}

long RecordingLogger::LiveInstances() const
{
    std::lock_guard<std::mutex> guard(m_recording->lock);
    return m_recording->live;
}

} // namespace kx::test
