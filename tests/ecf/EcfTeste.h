#pragma once
// Shared fixture of the virtual fiscal printer's tests: a private folder per test, a clock the
// test moves, and a paper that keeps what was printed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/ports/ISistema.h"
#include "platform/ecf/EcfVirtual.h"

class RelogioTeste : public ISistema {
  public:
    std::chrono::system_clock::time_point agora;
    std::chrono::system_clock::time_point Agora() const override { return agora; }
};

struct Impresso {
    std::string texto;
    EcfFormato formato;
};

class PapelTeste : public IEcfSaida {
  public:
    std::vector<Impresso> linhas;
    int cortes = 0, pulsos = 0;
    void Linha(const std::string& t, EcfFormato f) override { linhas.push_back({t, f}); }
    void Corta(bool) override { ++cortes; }
    void PulsoGaveta() override { ++pulsos; }
    std::string Tudo() const {
        std::string s;
        for (const auto& l : linhas) s += l.texto + "\n";
        return s;
    }
    bool Tem(const std::string& trecho) const { return Tudo().find(trecho) != std::string::npos; }
    void Limpa() { linhas.clear(); }
};

// Local time from its fields, so test dates do not depend on the machine's time zone.
inline std::chrono::system_clock::time_point Quando(int ano, int mes, int dia, int hora = 10, int min = 0,
                                                    int seg = 0) {
    std::tm t{};
    t.tm_year = ano - 1900;
    t.tm_mon = mes - 1;
    t.tm_mday = dia;
    t.tm_hour = hora;
    t.tm_min = min;
    t.tm_sec = seg;
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

class EcfTeste : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string modelo = (std::filesystem::temp_directory_path() / "ecf-teste-XXXXXX").string();
        std::vector<char> buf(modelo.begin(), modelo.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        pasta = buf.data();
        relogio = std::make_shared<RelogioTeste>();
        relogio->agora = Quando(2020, 3, 5, 9, 0, 0);
        DefineSistema(relogio);
        papel = std::make_shared<PapelTeste>();
    }
    void TearDown() override {
        ecf.reset();
        DefineSistema(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(pasta, ec);
    }

    EcfVirtualConfig Config() const {
        EcfVirtualConfig c;
        c.CaminhoMemoria = pasta + "/dat/ecf/memoria.json";
        c.Saida = papel;
        c.Marca = "BEMATECH";
        c.NumSerie = "VR000000000000012345";
        c.NumECF = 7;
        c.CNPJ = "11.222.333/0001-81";
        c.IE = "110042490114";
        c.RazaoSocial = "MERCADO EXEMPLO LTDA";
        c.NomeFantasia = "MERCADO EXEMPLO";
        c.Endereco = "RUA DAS FLORES, 100 - CENTRO - SÃO PAULO - SP";
        c.CodigoModeloCAT52 = "ZRB";
        return c;
    }
    EcfVirtual& Novo(EcfVirtualConfig c) {
        ecf = std::make_unique<EcfVirtual>(std::move(c));
        ecf->Ativar();
        return *ecf;
    }
    EcfVirtual& Novo() { return Novo(Config()); }
    // A printer with two ICMS rates and the card form, as the fiscal core programs it.
    EcfVirtual& Programado() {
        auto& e = Novo();
        e.ProgramaAliquota(18.0, 'T', "");
        e.ProgramaAliquota(7.0, 'T', "");
        e.ProgramaFormaPagamento("CARTAO", true, "");
        return e;
    }
    // One paid coupon of `valor` (one line at 18%).
    void VendaSimples(EcfVirtual& e, Currency valor) {
        e.AbreCupom("", "", "");
        e.VendeItem("1", "ITEM", "18", 1, valor, {}, "UN", "$", "D");
        e.SubtotalizaCupom({});
        e.EfetuaPagamento("01", valor, "");
        e.FechaCupom("");
    }

    std::string pasta;
    std::shared_ptr<RelogioTeste> relogio;
    std::shared_ptr<PapelTeste> papel;
    std::unique_ptr<EcfVirtual> ecf;
};
