#pragma once
// The two reader SDKs as the families use them, and the process-wide provider that creates
// them. The product has no SDK on this platform: its provider refuses both, so every family
// constructor fails with its construction error. Tests install a simulated provider.
// Every SDK failure is a thrown exception carrying the SDK's message.
#include <functional>
#include <memory>
#include <string>

// Family "0": an engine control whose captures arrive as events.
class IZKFPEngX {
public:
    using CaptureCallback = std::function<void(bool actionResult, const std::string& aTemplate)>;
    virtual ~IZKFPEngX() = default;
    virtual bool Active() = 0;
    virtual int SensorIndex() = 0;
    virtual int SensorCount() = 0;
    virtual std::string SensorSN() = 0;
    virtual int InitEngine() = 0;  // 0: started
    virtual void EndEngine() = 0;
    virtual bool VerFingerFromStr(const std::string& stored, const std::string& captured, bool learning,
                                  bool& changed) = 0;
    virtual std::string GetTemplateAsString() = 0;  // the last captured template
    virtual void SetOnCapture(CaptureCallback handler) = 0;
};

// Family "1": a device object with a blocking capture in the vendor's own window.
class INBioBSP {
public:
    class Matching {
    public:
        virtual ~Matching() = default;
        virtual void SetWindowStyle(int style) = 0;
        virtual void VerifyMatch(const std::string& captured, const std::string& stored) = 0;
        virtual int MatchingResult() = 0;  // 1: match
    };
    static constexpr int kAutomatico = 255;  // device id "automatic"

    virtual ~INBioBSP() = default;
    virtual void DeviceEnumerate() = 0;
    virtual int DeviceEnumCount() = 0;
    virtual int DeviceEnumDeviceID(int index) = 0;
    virtual int DeviceOpenedDeviceID() = 0;
    virtual void DeviceOpen(int deviceId) = 0;
    virtual void DeviceClose(int deviceId) = 0;
    virtual int ErrorCode() = 0;
    virtual int MajorVersion() = 0;
    virtual int MinorVersion() = 0;
    virtual std::string GetTemplateAsString() = 0;
    virtual void ExtractionSetWindowStyle(int style) = 0;
    virtual void ExtractionCapture(int purpose) = 0;  // blocks until the vendor's window returns
    virtual std::string ExtractionTextEncodeFIR() = 0;
    virtual std::unique_ptr<Matching> NewMatching() = 0;
};

class ReaderSdkProvider {
public:
    virtual ~ReaderSdkProvider() = default;
    virtual std::unique_ptr<IZKFPEngX> CriarZK() = 0;
    virtual std::unique_ptr<INBioBSP> CriarNitgen() = 0;

    static ReaderSdkProvider& Atual();
    // Replaces the provider (nullptr: the platform's own); returns the previous one.
    static std::unique_ptr<ReaderSdkProvider> Instalar(std::unique_ptr<ReaderSdkProvider> provedor);
};
