#pragma once
// The test certificate authority and A1 certificates, made once per build tree by
// tools/certs/gera-certs.sh (the openssl command) into <build>/test-certs/.
#include <string>

// The folder (ending in '/'); made on first use. Raises std::runtime_error when the
// script fails.
std::string PastaCertsTeste();
// Password of every test PKCS#12.
inline constexpr const char* kSenhaCertTeste = "zorbal";
// CNPJ of the test certificates (the other-company one has 11222333000181).
inline constexpr const char* kCnpjCertTeste = "12345678000195";
// Serials of the test certificates.
inline constexpr const char* kSerieModerno = "5A0B01";
inline constexpr const char* kSerieAntigo = "5A0B02";
inline constexpr const char* kSerieVencido = "5A0B03";
inline constexpr const char* kSerieOutroCnpj = "5A0B04";
// Copies the named PKCS#12 files of the test folder into `destino` (made when missing).
void CopiaCertsTeste(const std::string& destino, std::initializer_list<const char*> arquivos);
