#include "tests/support/LojaTeste.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "common/Paths.h"
#include "store/SQLiteConexao.h"
#include "tests/support/Instalacao.h"

namespace loja_teste {

void GravaTexto(const std::string& caminho, const std::string& texto) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f << texto;
}

std::string LeTexto(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void CadastraItens(const std::vector<TItemLoja>& itens) {
    TSQLiteConexao ite(Caminhos::TavriIte());
    ite.Executa(
        "insert into cdicm000 (IcmCod,IcmDsc,IcmAlq,IcmBas,IcmImp) select 1,'TRIB 18',18,100,'18' "
        "where not exists (select 1 from cdicm000 where IcmCod=1)");
    for (const auto& i : itens)
        ite.Executa(
            "insert into cdite000 "
            "(IteCod,IteInt,IteDsc,IteDsd,IteUnd,IteTip,IteGrp,IteVnd,IteVnp,IteImp,IteNCM,IteEmb,IteBai) "
            "values (?,?,?,'','UN','N','B',?,?,1,?,1,1)",
            {i.cod, i.cint, i.dsc, i.vnd, i.vnd, i.ncm});
}

void CadastraOperador(const std::string& cod, const std::string& nome, int nivel) {
    TSQLiteConexao dat(Caminhos::TavriDat());
    dat.Executa("insert into cdusu000 (UsuCod,UsuNom,UsuNiv) values (?,?,?)", {cod, nome, nivel});
}

void CadastraCliente(const TClienteLoja& c) {
    TSQLiteConexao dat(Caminhos::TavriDat());
    dat.Executa(
        "insert into cdcli000 (CliCod,CliNom,CliEnd,CliBai,CliCpf,CliLim,CliSal) values (?,?,?,?,?,?,?)",
        {c.cod, c.nome, c.ender, c.bairro, c.cpf, c.limite, c.saldo});
}

void ApontaRetaguardaComConta(int porta, const std::string& usuario, const std::string& senha) {
    ApontaRetaguarda(Caminhos::Raiz(), porta);
    std::string ini = LeTexto(Caminhos::ConfigIni());
    ini.replace(ini.find("[SERVER]\n"), 9, "[SERVER]\nUSUARIO=" + usuario + "\nSENHA=" + senha + "\n");
    GravaTexto(Caminhos::ConfigIni(), ini);
}

int ExecutaNaRaiz(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string raiz = Caminhos::Raiz();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("TAVRI_PDV_ROOT", raiz.c_str(), 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int st = 0;
    if (pid < 0 || waitpid(pid, &st, 0) != pid) return 127;
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

std::vector<std::string> Concilia(const std::string& sefaz) {
    std::vector<std::string> a{"/usr/bin/python3",
                               std::string(ZORBAL_SOURCE_DIR) + "/tools/concilia/concilia.py", "--raiz",
                               Caminhos::Raiz()};
    if (!sefaz.empty()) a.insert(a.end(), {"--sefaz", sefaz});
    return a;
}

}  // namespace loja_teste
