/*
 * Simulates both reader SDK families over one shared EstadoLeitor: the test scripts failures,
 * queued captures and event-family fingers on it, and ZKSimulado and NitgenSimulado read and
 * update it as the code under test calls them. LeitorSimulado installs a provider that makes a new
 * simulated object of either family per request, all sharing that state, and removes it when
 * destroyed. Comparisons from both families go through Compara and are recorded.
 */
#pragma once
// A simulated reader SDK of both families: scripted captures, a match when the captured
// template equals a stored one, start and stop failures. Installed as the process's provider
// for the life of the object; the process's reader is freed with it.
#include "login/ClassSenhaBiometrica.h"
#include "login/LeitorSdk.h"

#include <deque>
#include <memory>
#include <stdexcept>
#include <string>

namespace testsupport {

struct EstadoLeitor {
    bool ativo = false;
    bool falhaInicio = false;  // the engine does not start / the device does not open
    bool falhaParada = false;  // stopping throws
    std::string falhaCaptura;  // not empty: reading the capture throws this
    std::string ultimo;        // the last captured template
    std::deque<std::string> capturas;  // the fingers of the blocking captures, in order
    // Counts every blocking capture call, including those that then throw.
    int capturasBloqueantes = 0;
    std::vector<std::string> comparados;  // "stored=captured" of each comparison, in order
    IZKFPEngX::CaptureCallback onCapture;

    // An event-family finger on the sensor.
    void Dedo(const std::string& modelo) {
        ultimo = modelo;
        // ultimo is set before the handler runs, so a handler that reads the template gets this
        // finger; with no handler set, only ultimo changes.
        if (onCapture) onCapture(true, modelo);
    }
    bool Compara(const std::string& guardado, const std::string& capturado) {
        comparados.push_back(guardado + "=" + capturado);
        // An empty capture never matches, even an empty stored template: "A" against "A" matches,
        // "" against "" does not.
        return !capturado.empty() && guardado == capturado;
    }
};

class ZKSimulado : public IZKFPEngX {
public:
    explicit ZKSimulado(std::shared_ptr<EstadoLeitor> e) : e_(std::move(e)) {}
    bool Active() override { return e_->ativo; }
    int SensorIndex() override { return 0; }
    int SensorCount() override { return 1; }
    std::string SensorSN() override { return "SIM-0001"; }
    int InitEngine() override {
        // Returns 1 on a scripted start failure, leaving the engine inactive, and 0 once it is
        // active.
        if (e_->falhaInicio) return 1;
        e_->ativo = true;
        return 0;
    }
    void EndEngine() override {
        if (e_->falhaParada) throw std::runtime_error("sensor sem resposta");
        e_->ativo = false;
    }
    bool VerFingerFromStr(const std::string& stored, const std::string& captured, bool, bool&) override {
        return e_->Compara(stored, captured);
    }
    std::string GetTemplateAsString() override {
        if (!e_->falhaCaptura.empty()) throw std::runtime_error(e_->falhaCaptura);
        return e_->ultimo;
    }
    void SetOnCapture(CaptureCallback handler) override { e_->onCapture = std::move(handler); }

private:
    std::shared_ptr<EstadoLeitor> e_;
};

class NitgenSimulado : public INBioBSP {
public:
    explicit NitgenSimulado(std::shared_ptr<EstadoLeitor> e) : e_(std::move(e)) {}
    class MatchingSimulado : public Matching {
    public:
        // Holds a plain reference to the state, so it is usable only while some shared owner of
        // that state lives.
        explicit MatchingSimulado(EstadoLeitor& e) : e_(e) {}
        void SetWindowStyle(int) override {}
        void VerifyMatch(const std::string& captured, const std::string& stored) override {
            // The SDK passes captured first and stored second; they are swapped here so every
            // entry of comparados reads stored=captured.
            resultado_ = e_.Compara(stored, captured) ? 1 : 0;
        }
        int MatchingResult() override { return resultado_; }

    private:
        EstadoLeitor& e_;
        int resultado_ = 0;
    };
    void DeviceEnumerate() override {}
    int DeviceEnumCount() override { return 1; }
    int DeviceEnumDeviceID(int) override { return 1; }
    // Reports kAutomatico as the opened device while active, 0 otherwise.
    int DeviceOpenedDeviceID() override { return e_->ativo ? kAutomatico : 0; }
    void DeviceOpen(int) override {
        // The code is kept for ErrorCode to report; a failed open leaves the device inactive.
        erro_ = e_->falhaInicio ? 1 : 0;
        e_->ativo = erro_ == 0;
    }
    void DeviceClose(int) override {
        if (e_->falhaParada) throw std::runtime_error("sensor sem resposta");
        e_->ativo = false;
    }
    int ErrorCode() override { return erro_; }
    int MajorVersion() override { return 5; }
    int MinorVersion() override { return 2; }
    std::string GetTemplateAsString() override { return e_->ultimo; }
    void ExtractionSetWindowStyle(int) override {}
    void ExtractionCapture(int) override {
        ++e_->capturasBloqueantes;
        if (!e_->falhaCaptura.empty()) throw std::runtime_error(e_->falhaCaptura);
        // Cleared first, so with no capture queued the result is empty and any comparison against
        // it fails.
        e_->ultimo.clear();
        if (!e_->capturas.empty()) {
            e_->ultimo = e_->capturas.front();
            e_->capturas.pop_front();
        }
    }
    std::string ExtractionTextEncodeFIR() override { return e_->ultimo; }
    std::unique_ptr<Matching> NewMatching() override { return std::make_unique<MatchingSimulado>(*e_); }

private:
    std::shared_ptr<EstadoLeitor> e_;
    int erro_ = 0;
};

class LeitorSimulado {
public:
    LeitorSimulado() : estado(std::make_shared<EstadoLeitor>()) {
        class Provedor : public ReaderSdkProvider {
        public:
            explicit Provedor(std::shared_ptr<EstadoLeitor> e) : e_(std::move(e)) {}
            // Every call makes a fresh simulated object holding the same state, so what the test
            // scripts reaches whichever family the code under test creates.
            std::unique_ptr<IZKFPEngX> CriarZK() override { return std::make_unique<ZKSimulado>(e_); }
            std::unique_ptr<INBioBSP> CriarNitgen() override { return std::make_unique<NitgenSimulado>(e_); }

        private:
            std::shared_ptr<EstadoLeitor> e_;
        };
        ReaderSdkProvider::Instalar(std::make_unique<Provedor>(estado));
    }
    ~LeitorSimulado() {
        // The process's reader is dropped first, then the provider, so a later test starts with
        // neither.
        gSenhaBiometrica.reset();
        ReaderSdkProvider::Instalar(nullptr);
    }
    LeitorSimulado(const LeitorSimulado&) = delete;
    LeitorSimulado& operator=(const LeitorSimulado&) = delete;

    std::shared_ptr<EstadoLeitor> estado;
};

}  // namespace testsupport
