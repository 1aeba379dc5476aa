#pragma once
// Runs the scale emulator on its own thread over a real pseudo-terminal and
// points a scale configuration at its slave.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/scale/Balanca.h"
#include "tools/scale-emulator/EmuladorBalanca.h"

inline std::unique_ptr<emuladorbalanca::TEmuladorBalanca> IniciaEmulador(const std::string& protocolo,
                                                                         const std::string& roteiro,
                                                                         int intervaloBytesMs = 0) {
    auto e = std::make_unique<emuladorbalanca::TEmuladorBalanca>(emuladorbalanca::ProtocoloPorNome(protocolo),
                                                                 emuladorbalanca::LeRoteiro(roteiro));
    e->IntervaloEntreBytes(intervaloBytesMs);
    e->Inicia();
    return e;
}

inline TConfigBalanca ConfigPara(const emuladorbalanca::TEmuladorBalanca& e, const std::string& modelo,
                                 int baud = 9600) {
    TConfigBalanca cfg;
    cfg.modelo = modelo;
    cfg.porta = e.Escravo();
    cfg.baud = baud;
    return cfg;
}
