#pragma once
// The EAD record: the digital signature a fiscal printer puts at the end of every text file
// it hands out (Ato COTEPE/ICMS 17/04, Anexo I, item 7, as Ato COTEPE/ICMS 10/09 wrote it).
//
//   EAD record: "EAD" (1-3) + the signature as 256 hexadecimal digits (4-259), CR LF.
//   1. MD5, once, over the file from its first byte through the line break right before the
//      EAD line (the EAD line itself is not hashed).
//   2. A 128-byte block: byte 0 = 0x10 (the digest's length), bytes 1-16 = the digest (most
//      significant byte first), bytes 17-127 free.
//   3. The block "encrypted" with the printer's RSA private key of 1024 bits and no padding
//      or encoding besides RSA itself, so that the public key gives the block back exactly.
//   4. The 128 bytes of the result as 256 hexadecimal digits (upper case here).
//
// Anyone checks it with the public key alone, e.g.
//   openssl pkeyutl -verifyrecover -pubin -inkey chave_publica.pem -pkeyopt rsa_padding_mode:none
// and compares bytes 0-16 of what comes out with 0x10 + the MD5 of the file before the EAD line.
//
// The key pair is the printer's own and stays with its fiscal memory: made on first use in
// the given folder (the private key readable by its owner only). The layout fixes RSA-1024
// and MD5; both are weak by today's measure, but a reader of this file expects exactly them.
// The public key is published the way the layout asks makers to hand it to the tax
// authorities (Ato COTEPE/ICMS 26/08: modulus and public exponent in the "chave" element of
// the eECFc's model configuration XML), and as a PEM file for OpenSSL.
#include <string>

namespace ecf {

class ChaveEad {
  public:
    // Files inside the key folder.
    static constexpr const char* kPrivada = "chave_privada.pem";     // 0600
    static constexpr const char* kPublica = "chave_publica.pem";     // SubjectPublicKeyInfo
    static constexpr const char* kPublicaXml = "chave_publica.xml";  // eECFc "chave" element
    static constexpr int kBits = 1024;

    // Reads the key pair kept in `pasta`, making it (and the folder) on first use. Throws
    // EcfErro when the key cannot be read or made, or the private key file is readable by
    // others than its owner.
    static ChaveEad CarregaOuCria(const std::string& pasta, const std::string& modelo = "VIRTUAL");

    ChaveEad(ChaveEad&&) noexcept;
    ChaveEad& operator=(ChaveEad&&) noexcept;
    ~ChaveEad();

    // The 256 hexadecimal digits of the signature of `conteudo` (everything before the EAD line).
    std::string Assina(const std::string& conteudo) const;
    // `conteudo` followed by its EAD line (CR LF at its end).
    std::string ComEad(const std::string& conteudo) const;

    std::string ModuloHex() const;
    std::string ExpoenteHex() const;

  private:
    struct Impl;
    explicit ChaveEad(Impl* p);
    Impl* p_;
};

}  // namespace ecf
