// TEcf::IdEcf: reading config.ini and setting up the devices.
//
// Keys are read as the terminal always read them: a "letter" key keeps only the
// first character of its value (upper-cased), a "flag" is true when that letter is
// "S". Device names (the "MARCA" keys) are compared in upper case with the blanks
// around them removed, so "nfisc " names the non-fiscal printer as "NFISC" does.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "common/FormatFloat.h"
#include "common/Funcoes.h"
#include "common/IniFile.h"
#include "common/LibFuncs.h"
#include "common/LogRotativo.h"
#include "common/Paths.h"
#include "common/ports/IOperador.h"
#include "fiscal/uEcf.h"
#include "platform/escpos/PosPrinter.h"
#include "platform/nfe/INfceDocumento.h"
#include "platform/rawprint/rPrint.h"

namespace {

std::string maiusculas(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string nome(const TIniFile& ini, const char* secao, const char* chave, const char* padrao) {
    return maiusculas(StrAllTrim(ini.ReadString(secao, chave, padrao)));
}

std::string primeiraLetra(const std::string& v) {
    if (v.empty()) return {};
    return std::string(1, char(std::toupper(static_cast<unsigned char>(v[0]))));
}

// Position of the first letter of the value in `letras`, minus one (-1 when absent).
int posicaoLetra(const std::string& letra, const char* letras) {
    if (letra.empty()) return -1;
    const char* p = std::strchr(letras, letra[0]);
    return p ? int(p - letras) : -1;
}

// A "FILE:" port with a relative path is taken below the installation root, so the
// installer's configuration works wherever the installation lives.
std::string portaNaInstalacao(const std::string& porta, const std::string& raiz) {
    const std::string prefixo = "FILE:";
    if (porta.size() > prefixo.size() && maiusculas(porta.substr(0, prefixo.size())) == prefixo) {
        std::string caminho = porta.substr(prefixo.size());
        if (!caminho.empty() && caminho[0] != '/') return prefixo + raiz + "/" + caminho;
    }
    return porta;
}

void configuraPos(zorbal::escpos::TPosPrinter& p, const TSATImp& imp, const std::string& raiz) {
    p.SetModelo(ModeloPosPorMarca(imp.Modelo));
    if (auto pg = PaginaPosPorNome(imp.POSPag)) p.SetPaginaCodigo(*pg);
    p.SetPorta(portaNaInstalacao(imp.POSPorta, raiz));
    p.SetBaud(imp.POSBaud);
    p.SetColunas(imp.POSColunas);
    p.SetLinhasEntreCupons(imp.POSLinhas);
    p.SetEspacoEntreLinhas(imp.POSEntreLinhas);
    p.SetControlePorta(false);  // the port is opened per receipt and shared between jobs
}

constexpr const char* kSiteFabricante = "www.zorbal.com.br";

}  // namespace

void TEcf::LeImpressoraPos(TIniFile& ini, const std::string& secao, TSATImp& imp, int linhasPadrao) {
    const char* s = secao.c_str();
    imp.Modelo = nome(ini, s, "MARCA", "EPSON");
    imp.POSPag = nome(ini, s, "PAGINA DE CODIGO", "850");
    imp.POSPorta = StrAllTrim(ini.ReadString(s, "PORTA", "COM1"));
    imp.POSBaud = ini.ReadInteger(s, "BAUD", 115200);
    imp.POSColunas = ini.ReadInteger(s, "COLUNAS", 48);
    imp.POSLinhas = ini.ReadInteger(s, "ESPACO ENTRE CUPONS", linhasPadrao);
    imp.POSEntreLinhas = ini.ReadInteger(s, "ESPACO ENTRE LINHAS", 0);
}

int TEcf::IdEcf() {
    // 1. Devices cleared.
    FImp = TImpressoras{};
    FDual = false;

    // 2. Payment kinds offered by the system record, and the paper sizes.
    FTemDin = !FDados->SisPag("DIN").empty();
    FTemChq = !FDados->SisPag("CHQ").empty();
    FTemCor = !FDados->SisPag("COR").empty();
    FTemCrd = !FDados->SisPag("CRD").empty();
    FTemTkt = !FDados->SisPag("TKT").empty();
    FTemPrm = !FDados->SisPag("PRM").empty();
    FTemBol = !FDados->SisPag("BOL").empty();
    FTemCrt = !FDados->SisPag("CRT").empty();
    FTamPap = FDados->SisTamPap();
    FCarCab = FDados->SisCarCab();

    // 3. The configuration file, closed on every way out (it is not held open between reads).
    FVrsApl = VersaoEXE();
    TIniFile ini(Pastas().ConfigIni());

    // 4. Server link and system keys.
    FSrvPDV.TIP = ini.ReadLetra("SERVIDOR PDV", "TIPO", "LOCAL");
    FSrvPDV.PRI = ini.ReadString("SERVIDOR PDV", "PRIMARIO", "127.0.0.1");
    FSrvPDV.SEC = ini.ReadString("SERVIDOR PDV", "SECUNDARIO", "");
    FSrvPDV.TICK = ini.ReadInteger("SERVIDOR PDV", "TICK DE CARGA", 20);
    FFil = ini.ReadInteger("SISTEMA", "FILIAL", 1);
    FFazConsult = ini.ReadFlag("SISTEMA", "FAZ CONSULTA", "N");
    FFalaConsult = ini.ReadFlag("SISTEMA", "FALA CONSULTA", "N");
    FTemVendedor = ini.ReadLetra("SISTEMA", "TEM VENDEDOR", "N");
    FFecPrc = ini.ReadLetra("SISTEMA", "FECHAMENTO PARCIAL", "N");
    FCupSol = ini.ReadFlag("SISTEMA", "PARTICIPA CAMPANHA", "N");
    FMsgCup = ini.ReadString("SISTEMA", "MENSAGEM CUPOM", "OBRIGADO, VOLTE SEMPRE");
    F2Via = ini.ReadLetra("SISTEMA", "SEGUNDA VIA DE CUPOM FISCAL", "NAO");
    FMotCnc = ini.ReadLetra("SISTEMA", "PEDIR MOTIVO DE CANCELAMENTO", "N");
    FMotDsc = ini.ReadLetra("SISTEMA", "PEDIR MOTIVO DE DESCONTO", "N");
    FCliPsq = ini.ReadLetra("SISTEMA", "PESQUISAR CLIENTES", "NOME");
    FImpCom = ini.ReadLetra("SISTEMA", "IMPORTAR COMANDA", "NAO");
    FAbreComX = ini.ReadLetra("SISTEMA", "LEITURA X NA ABERTURA DO CAIXA", "NAO");
    FPsqCliNum = ini.ReadString("SISTEMA", "PESQUISA NUMERICA DE CLIENTE", "CPF");
    FCPFCliNFP = ini.ReadFlag("SISTEMA", "APROVEITAR CPF DO CLIENTE PARA CUPOM", "NAO");
    {
        TConfiguracaoLida lida;
        lida.servidores = FSrvPDV;
        lida.filial = FFil;
        FDeps.ConfiguracaoLida(lida);
    }

    // 5. Drawer: the keys moved from "SISTEMA" to "GAVETA".
    if (ini.ValueExists("SISTEMA", "TIPO GAVETA")) {
        std::string tipo = ini.ReadString("SISTEMA", "TIPO GAVETA", "SEM");
        std::string verif = ini.ReadString("SISTEMA", "VERIF GAVETA", "NAO");
        std::string invert = ini.ReadString("SISTEMA", "GAVETA INVERTIDA", "NAO");
        ini.DeleteKey("SISTEMA", "TIPO GAVETA");
        ini.DeleteKey("SISTEMA", "VERIF GAVETA");
        ini.DeleteKey("SISTEMA", "GAVETA INVERTIDA");
        ini.WriteString("GAVETA", "TIPO", tipo);
        ini.WriteString("GAVETA", "VERIFICA GAVETA", verif);
        ini.WriteString("GAVETA", "INVERTIDA", invert);
        FGavTip = tipo;
        FGavVerf = primeiraLetra(verif);
        FGavInvert = primeiraLetra(invert);
    } else {
        FGavTip = ini.ReadString("GAVETA", "TIPO", "SEM");
        FGavVerf = ini.ReadLetra("GAVETA", "VERIFICA GAVETA", "NAO");
        FGavInvert = ini.ReadLetra("GAVETA", "INVERTIDA", "NAO");
    }
    FTmpEsp = ini.ReadInteger("GAVETA", "TEMPO DE ESPERA", 100);

    // 6. The fiscal device.
    FEcfMod = ini.ReadString("ECF", "MODELO", "0");
    const std::string porta = StrAllTrim(ini.ReadString("ECF", "PORTA", "COM1"));
    const std::string baud = ini.ReadString("ECF", "BAUD", "115200");
    const int linhasEntreCupons = ini.ReadInteger("ECF", "LINHAS ENTRE CUPONS", 0);
    FCrtPap = ini.ReadLetra("ECF", "ACIONA GUILHOTINA", "NAO");
    FPOSZ = ini.ReadLetra("ECF", "DEPOIS DO Z", "NADA");
    FIndRec = ini.ReadInteger("ECF", "INDICE DO RECIBO", 0);
    const std::string marca = nome(ini, "ECF", "MARCA", "");
    if (marca != "NFISC") {
        FImp.Fisc = marca;
        FImp.Atual = 1;
    } else {
        FImp.NFisc = marca;
        FImp.Atual = 2;
    }
    FDual = ini.ReadFlag("ECF", "DUAL", "NAO");

    // 7. Fiscal printer.
    if (TipoFiscal() == TDispositivo::Ecf) {
        if (EhMarcaECF(ImpNow())) _ecf = Dispositivos().Ecf(ImpNow());
        if (!_ecf) {
            // A name that is no device this terminal knows: refuse to start rather
            // than ring up sales that no fiscal device records.
            Op().TfMessQPara("MARCA DE ECF DESCONHECIDA", marca);
            return -1;
        }
        try {
            _ecf->DefineOnPoucoPapel([this] { NoPaper(); });
            _ecf->DefineTimeout(ini.ReadInteger("ECF", "TIMEOUT", 15));
            _ecf->DefinePorta(porta);
            if (porta != "COM0") {
                _ecf->DefineParametros("BAUD=" + baud);
            } else if (!_ecf->AcharPorta(3)) {
                Op().TfMessQPara("ECF NÃO ENCONTRADA", "");
                return -1;
            }
            if (linhasEntreCupons != 0) _ecf->DefineLinhasEntreCupons(linhasEntreCupons);
        } catch (const EcfErro& e) {
            GravaLog(std::string("ECF não encontrada: ") + e.what());
            Op().TfMessQPara("ECF NÃO ENCONTRADA", "");
            return -1;
        }
    }

    // 8. Receipts of cash operations, the item object, trace, cash boxes, menu.
    modDual = ImpNow();
    FRecibo.fonte = nome(ini, "RECIBOS", "FONTE", "");
    FRecibo.copPAG = ini.ReadInteger("RECIBOS", "SANGRIA", 0);
    FRecibo.copREC = ini.ReadInteger("RECIBOS", "RECEBIMENTO", 0);
    FRecibo.ImpPAG = FRecibo.copPAG != 0 ? "S" : "N";
    FRecibo.ImpREC = FRecibo.copREC != 0 ? "S" : "N";
    FProduto->DefineEcfModel(ImpNow());
    FTrace = ini.ReadLetra("SISTEMA", "TRACE", "N");
    FMultCx = ini.ReadFlag("SISTEMA", "MULTI", "N");
    // A municipality whose legal time is not its state's names its zone (America/Noronha).
    FZonaLegal = StrAllTrim(ini.ReadString("SISTEMA", "FUSO HORARIO", ""));
    if (!FZonaLegal.empty() && !ZonaConhecida(FZonaLegal)) {
        GravaLog("config.ini: [SISTEMA] FUSO HORARIO desconhecido: " + FZonaLegal);
        Op().TfMessQPara("FUSO HORÁRIO DESCONHECIDO: " + FZonaLegal, "USANDO O DO ESTADO");
        FZonaLegal.clear();
    }
    FReimp = ini.ReadLetra("MENU", "BANCO DE DADOS", "N");

    // 9. Electronic fiscal documents.
    if (TipoAtual() == TDispositivo::Sat) {
        if (int r = ConfiguraSat(ini); r != 0) return r;
    } else if (TipoAtual() == TDispositivo::Nfce) {
        if (int r = ConfiguraNfce(ini); r != 0) return r;
    }

    // 10. Non-fiscal printer.
    if (TipoAtual() == TDispositivo::NaoFiscal) FDual = false;
    if (TipoAtual() == TDispositivo::NaoFiscal || FDual || F2Via == "S" || FRecibo.fonte == "NFISC") {
        FImp.NFisc = "NFISC";
        FTamMaxLin = ini.ReadInteger("NCF", "TAMMAXLIN", 48);
        FLinFimCup = ini.ReadInteger("NCF", "LINFIMCUP", 12);
        FFimLinObr = ini.ReadFlag("NCF", "FIM DE LINHA OBRIGATORIO", "N");
        FCarImpAnt = ini.ReadInteger("NCF", "CARACTER ANTES", 0);
        FCarImpDep = ini.ReadInteger("NCF", "CARACTER DEPOIS", 0);
        FNFiIni = ini.ReadInteger("NCF", "ESTADO INICIAL", 0);
        FSubNFis = nome(ini, "NCF", "MARCA", "BEMATECH");
        if (!CaminhoPos()) {
            Necf->SetDeviceName(StrAllTrim(ini.ReadString("NCF", "PORTA", "IMPPDV")));
            Necf->SetJobName("MyImp");
            // A receipt line that does not reach the printer is reported (once per
            // receipt) instead of being lost without a word.
            Necf->OnError = [this](zorbal::rawprint::TRawPrint&, std::string& mensagem) {
                FalhaImpressao(mensagem);
            };
        } else {
            auto pos = std::make_unique<zorbal::escpos::TPosPrinter>();
            pos->SetModelo(zorbal::escpos::TModeloPos::EscPosEpson);
            TSATImp imp;
            LeImpressoraPos(ini, "POSPRINTER", imp, 5);
            configuraPos(*pos, imp, Pastas().Raiz());
            // The NFC-e's printer ([IMPNFC]) keeps its own settings: the receipts get a
            // printer of their own beside it, each section its own port.
            if (PosPrinter)
                PosPrinterRecibo = std::move(pos);
            else
                PosPrinter = std::move(pos);
        }
    }
    if (TipoFiscal() != TDispositivo::Ecf) {
        FOnLine = FNFiIni;
        FFOB = FOnLine;
    } else {
        FMultCx = false;
        FOnLine = FFOB = 0;
    }
    if (!nfGeraCabec()) return -9;

    // 11. State invoice programme: "NFP" moved from "ECF" to "GERAR" of "NFP".
    if (ini.ValueExists("ECF", "NFP")) {
        std::string v = ini.ReadString("ECF", "NFP", "N");
        ini.DeleteKey("ECF", "NFP");
        ini.WriteString("NFP", "GERAR", v);
        FFazNFP = primeiraLetra(v);
    } else {
        FFazNFP = ini.ReadLetra("NFP", "GERAR", "N");
    }
    FNFP.nome = ini.ReadString("SISTEMA", "CLIENTE", "");

    // 12. Card payments.
    ConfiguraTef(ini);

    // 13. Terminal number and serial.
    if (TipoFiscal() != TDispositivo::Ecf) {
        FFazNFP = "N";
        FEcf = ini.ReadInteger("SISTEMA", "PDV", 1);
        FSer = kSerieNaoFiscal;
    } else {
        if (int r = ConfiguraEcf(ini); r != 0) return r;
    }
    {
        TConfiguracaoLida lida;
        lida.dispositivo = DspFiscal();
        lida.terminal = FEcf;
        FDeps.ConfiguracaoLida(lida);
    }
    // Card transactions a power cut left pending are settled before the first sale.
    if (FTemTEF && RecuperaTef() != 0) {
        // Each one left unsettled was told to the operator and stays in the journal.
    }
    // A SAT sale whose answer was lost with the program is stored and printed now, the
    // terminal number known.
    if (ImpNow() == "SAT" && SAT && SAT->Disponivel() && RecuperaSessaoSAT(true) != 0)
        Op().TfMessQPara("CF-e PENDENTE NO SAT", "verifique o SAT antes de vender");
    return 0;
}

int TEcf::ConfiguraEcf(TIniFile& ini) {
    try {
        _ecf->Ativar();
    } catch (const EcfErro& e) {
        GravaLog(std::string("ECF não ativada: ") + e.what());
        return -1;
    }
    if (!_ecf->Ativo()) return -1;
    try {
        // uEcf_cancela.cpp; it tells the operator itself. A printer it could not free
        // (blocked until midnight, state unknown) still starts the terminal: the menus
        // reach its readings, and each sale asks the printer's state again.
        if (LiberaECF() != 0) AnexaLog(Pastas().Log() + "ecf.log", "ECF não liberada na partida\r\n");
        _ecf->CarregaFormasPagamento();
        _ecf->CarregaAliquotas();
        _ecf->CarregaRelatoriosGerenciais();
    } catch (const EcfErro& e) {
        GravaLog(std::string("tabelas da ECF não lidas: ") + e.what());
        return -1;
    }
    // Tables the printer would not take still let the terminal start: a tender or a rate
    // it lacks is refused on its own when used. The log says which table failed.
    if (ChecaFormasPagamento() != 0)
        AnexaLog(Pastas().Log() + "ecf.log", "formas de pagamento da ECF não conferidas\r\n");
    if (ChecaAliquotas() != 0) AnexaLog(Pastas().Log() + "ecf.log", "alíquotas da ECF não conferidas\r\n");
    try {
        _ecf->DefineSinalGavetaInvertido(FGavInvert == "S");
        FEcf = _ecf->NumECF();
        if (FEcf == -9999) {
            // A printer never numbered records no coupon of this terminal: selling on it would
            // leave every sale without its fiscal document. The start refuses, saying why.
            Op().TfMessQPara("ECF SEM NÚMERO DE CAIXA", "Faça a intervenção técnica do ECF");
            return -1;
        }
        FSer = _ecf->NumSerie();
    } catch (const EcfErro& e) {
        GravaLog(std::string("número da ECF não lido: ") + e.what());
        return -1;
    }
    ini.WriteInteger("SISTEMA", "PDV", FEcf);
    ini.WriteString("ECF", "NUMSERIE", FSer);
    return 0;
}

int TEcf::ChecaFormasPagamento() {
    int r = 0;
    try {
        std::vector<std::string> existentes;
        for (const auto& f : _ecf->FormasPagamento()) existentes.push_back(StrAllTrim(f.Descricao));
        auto programa = [&](bool habilitada, const std::string& legenda) {
            if (!habilitada || legenda.empty()) return;
            if (std::find(existentes.begin(), existentes.end(), legenda) != existentes.end()) return;
            _ecf->ProgramaFormaPagamento(legenda, true);
            existentes.push_back(legenda);
        };
        programa(FTemChq, FDados->SisPag("CHQ"));
        programa(FTemCrt, FDados->SisPag("CRT"));
        programa(FTemTEF, "CARTAO TEF");
        programa(FTemCor, FDados->SisPag("COR"));
        programa(FTemCrd, FDados->SisPag("CRD"));
        programa(FTemTkt, FDados->SisPag("TKT"));
        programa(FTemPrm, FDados->SisPag("PRM"));
        programa(FTemBol, FDados->SisPag("BOL"));

        _ecf->CarregaComprovantesNaoFiscais();
        if (!_ecf->AchaCNFDescricao("RECEBIMENTOS")) _ecf->ProgramaComprovanteNaoFiscal("RECEBIMENTOS", "05");

        if (FRecibo.fonte == "ECF") {
            auto indice = [&](const std::string& relatorio, const std::string& imprime) {
                if (imprime == "S" && !_ecf->AchaRGDescricao(relatorio)) {
                    _ecf->ProgramaRelatorioGerencial(relatorio);
                    Op().Espera(500);
                    _ecf->CarregaRelatoriosGerenciais();
                }
                auto rg = _ecf->AchaRGDescricao(relatorio);
                return rg ? StrToIntDef(rg->Indice, 0) : 0;
            };
            FRecibo.indPAG = indice("SANGRIA", FRecibo.ImpPAG);
            FRecibo.indREC = indice("RECEBIMENTO", FRecibo.ImpREC);
        }
    } catch (const std::exception& e) {
        GravaLog(std::string("formas de pagamento da ECF não programadas: ") + e.what());
        r = -1;
    }
    try {
        _ecf->CarregaFormasPagamento();
        _ecf->CarregaComprovantesNaoFiscais();
        _ecf->CarregaRelatoriosGerenciais();
    } catch (const std::exception& e) {
        GravaLog(std::string("formas de pagamento da ECF não lidas: ") + e.what());
        r = -1;
    }
    return r;
}

int TEcf::ChecaAliquotas() {
    int r = 0;
    try {
        _ecf->LerTotaisAliquota();
        for (const std::string& linha : FProduto->ListarAliquotas()) {
            const std::string imp = StrAllTrim(linha);
            if (imp == "II" || imp == "FF") continue;  // exempt and tax-substituted: never rates
            const double aliquota = StrToFloatDef(imp, 0);
            auto existente = _ecf->AchaICMSAliquota(aliquota, 'T');
            if (!existente || existente->Indice.empty()) _ecf->ProgramaAliquota(aliquota, 'T');
        }
    } catch (const std::exception& e) {
        GravaLog(std::string("alíquotas da ECF não programadas: ") + e.what());
        r = -1;
    }
    try {
        _ecf->CarregaAliquotas();
    } catch (const std::exception& e) {
        GravaLog(std::string("alíquotas da ECF não lidas: ") + e.what());
        r = -1;
    }
    return r;
}

int TEcf::ConfiguraSat(TIniFile& ini) {
    // 1. Library pack of the brand.
    try {
        IPacoteSatPtr pacote = Dispositivos().PacoteSat(nome(ini, "SAT", "MARCA", ""));
        pacote->DefineDLLVersaoInstalada(ini.ReadString("SAT", "DLL", ""));
        if (pacote->AtualizaDllSAT() > 0) ini.WriteString("SAT", "DLL", pacote->DLLVersao());
    } catch (const std::exception& e) {
        // The start-up shows the pack's message and stops (IdEcf's callers).
        GravaLog(std::string("pacote do SAT não instalado: ") + e.what());
        throw std::runtime_error(e.what());
    }

    // 2-3. The driver and the emitter.
    SAT = Dispositivos().Sat();
    FEmi = FDados->PegaDadosEmi();
    TSatParametros& p = SATParametros;
    p = TSatParametros{};

    // 4-6. Library, logs, till, environment.
    p.modeloLib = posicaoLetra(ini.ReadLetra("SAT", "MODELO", "PADRAO"), "0JP");
    p.arqLog = Pastas().Log() + "SAT" + FormatDateTime("ddmmyyhhnnss", Agora()) + ".log";
    p.prefixoCFe = p.prefixoCanc = "CFe";
    p.pathDll = Pastas().Bin() + "libsat.so";
    p.numeroCaixa = ini.ReadInteger("SISTEMA", "PDV", 1);
    p.ambiente = posicaoLetra(ini.ReadLetra("SAT", "AMBIENTE", "HOMOLOCAGAO"), "PH");
    p.paginaCodigo = ini.ReadInteger("SAT", "PAGINA", 2);
    p.utf8 = true;

    // 7. Activation, registration, sending, layout version.
    SATCfg.ATIVACAO = ini.ReadString("SAT", "CODIGO DE ATIVACAO", "638294150");
    if (SATCfg.ATIVACAO.empty()) SATCfg.ATIVACAO = "638294150";
    SATCfg.REG = ini.ReadLetra("SAT", "REG", "TOTAL");
    SATCfg.ENVIO = ini.ReadString("SAT", "ENVIO", "LOCAL");
    FSatTrunca = ini.ReadLetra("SISTEMA", "TRUNCAR", "S") == "S";
    std::string versao = ini.ReadString("SAT", "VERSAO", "0.06");
    std::replace(versao.begin(), versao.end(), '.', ',');
    p.versaoDadosEnt = StrToFloatDef(versao, 0.06);

    // 8. Files kept by the driver.
    p.salvarCFe = p.salvarCFeCanc = p.salvarEnvio = true;
    p.pastaCFe = Pastas().CFe();
    p.pastaEnvio = Pastas().CFe() + "Enviados/";
    std::error_code ec;
    std::filesystem::create_directories(p.pastaEnvio, ec);
    p.sepPorCNPJ = false;
    p.sepPorMes = true;

    // 9. Extract printer.
    SATCfg.IMP.tipo = ini.ReadLetra("IMPSAT", "TIPO", "DIRETA");
    SATCfg.IMP.Corte = ini.ReadLetra("IMPSAT", "CORTE", "NAO");
    SATCfg.MARCA = nome(ini, "SAT", "MARCA", "SIMULADOR");
    if (SATCfg.IMP.tipo == "D") {
        p.extrato.direto = true;
        LeImpressoraPos(ini, "IMPSAT", SATCfg.IMP, 0);
        PosPrinterDANFE = std::make_unique<zorbal::escpos::TPosPrinter>();
        TSATImp pos = SATCfg.IMP;
        pos.POSPorta = StrAllTrim(ini.ReadString("POSPRINTER", "PORTA", "COM1"));
        pos.POSBaud = ini.ReadInteger("POSPRINTER", "BAUD", 115200);
        pos.POSColunas = ini.ReadInteger("POSPRINTER", "COLUNAS", 48);
        pos.POSLinhas = ini.ReadInteger("POSPRINTER", "ESPACO ENTRE CUPONS", 5);
        pos.POSEntreLinhas = ini.ReadInteger("POSPRINTER", "ESPACO ENTRE LINHAS", 0);
        configuraPos(*PosPrinterDANFE, pos, Pastas().Raiz());
    } else {
        p.extrato.direto = false;
        p.extrato.impressora = StrAllTrim(ini.ReadString("IMPSAT", "PORTA", "COM1"));
        SATCfg.IMP.FrtBobina = ini.ReadInteger("IMPSAT", "LARGURA", 302);
        SATCfg.IMP.FrtTopo = ini.ReadInteger("IMPSAT", "MARGEM TOPO", 50);
        SATCfg.IMP.FrtFundo = ini.ReadInteger("IMPSAT", "MARGEM FUNDO", 400);
        SATCfg.IMP.FrtEsquerda = ini.ReadInteger("IMPSAT", "MARGEM ESQUERDA", 2);
        SATCfg.IMP.FrtDireita = ini.ReadInteger("IMPSAT", "MARGEM DIREITA", 2);
        SATCfg.IMP.FrtFinal = ini.ReadInteger("IMPSAT", "ESPACO ENTRE CUPONS", 0);
        SATCfg.IMP.FrtImpressora = ini.ReadString("IMPSAT", "IMPRESSORA", "IMPPDV");
    }
    p.extrato.imprimeEmUmaLinha = ini.ReadFlag("IMPSAT", "IMPRIMIR EM 1 LINHA", "SIM");
    p.extrato.qrCodeLateral = ini.ReadFlag("IMPSAT", "QRCODE LATERAL", "SIM");
    p.extrato.sistema = "ZORBAL PDV V." + FVrsApl;
    p.extrato.site = kSiteFabricante;

    // 10. Emitter.
    if (auto fil = FDados->Filial()) {
        FProduto->DefineCrt(fil->FilCrt);
        SATCfg.ASSINATURA = fil->FilAss;
        p.cnpjSwHouse = CnpjSoftwareHouse();
        p.emitCNPJ = fil->FilCGC;
        p.emitIE = fil->FilIns;
        p.emitIM = fil->FilInsMun;
        p.regTrib = fil->FilCrt == "1" ? "SN" : "RN";
        p.regTribISSQN = "NENHUM";
        p.indRatISSQN = true;
    }

    // 11. Simulators and development kits.
    if (auto t = MarcaSatTeste(SATCfg.MARCA, Pastas())) {
        SATCfg.ATIVACAO = t->ativacao;
        SATCfg.ASSINATURA = t->assinatura;
        SATCfg.ENVIO = "LOCAL";
        FEmi.CNJPPF = t->cnpjEmitente;
        p.emitCNPJ = t->cnpjEmitente;
        p.emitIE = t->ieEmitente;
        p.emitIM.clear();
        p.cnpjSwHouse = t->cnpjSwHouse;
        p.pathDll = t->pathDll;
        // The simulator's own installation beside the root, or else the emulator pack
        // TZrbSAT installed in bin/.
        if (p.pathDll == PathDllSimulador(Pastas()) && !std::filesystem::exists(p.pathDll, ec) &&
            std::filesystem::exists(Pastas().Bin() + "libsat.so", ec))
            p.pathDll = Pastas().Bin() + "libsat.so";
        p.modeloLib = 2;
        p.arqLog = Pastas().Log() + "logSAT" + FormatDateTime("ddmmyy", Agora()) + ".log";
        p.numeroCaixa = 1;
        p.ambiente = 1;
        p.regTribISSQN = "MEM";
        p.indRatISSQN = true;
        p.paginaCodigo = 0;
        p.utf8 = true;
        p.marcaDeTeste = true;
    }

    // Each call's session is written here before the call; the screen keeps painting
    // while the unit works.
    p.arqSessao = Pastas().Dat() + "sat-sessao.txt";
    p.bombear = [this] { Op().ProcessMessages(); };

    // 12. First contact; its errors are shown and do not stop the start-up.
    SAT->Configura(p);
    MostraErroSAT(Inicializar_SAT());
    if (FSer.empty()) FSer = SAT->NumeroSerie();
    ini.WriteString("ECF", "NUMSERIE", FSer);
    return 0;
}

int TEcf::ConfiguraNfce(TIniFile& ini) {
    NFC = Dispositivos().Nfce();
    FEmi = FDados->PegaDadosEmi();

    FNFiIni = ini.ReadInteger("NFC", "ESTADO INICIAL", 0);
    FNFCServer = ini.ReadString("NFC", "ENVIO", "LOCAL");
    FNFCCrtObr = ini.ReadLetra("NFC", "CARTAO OBRIGATORIO", "NAO");
    FLinFimCup = ini.ReadInteger("NFC", "LINFIMCUP", 8);
    FOnLine = FNFiIni;

    NFCCfg.IMP.tipo = ini.ReadLetra("IMPNFC", "TIPO", "DIRETA");
    NFCCfg.IMP.Corte = ini.ReadLetra("IMPNFC", "CORTE", "NAO");
    NFCCfg.REG = ini.ReadLetra("SAT", "REG", "TOTAL");
    NFCCfg.ENVIO = FNFCServer;
    NFCCfg.ID = FEmi.CrtDig.ID;  // the CSC lives with the branch, not in config.ini
    NFCCfg.CSC = FEmi.CrtDig.CSC;
    if (NFCCfg.IMP.tipo == "D") {
        LeImpressoraPos(ini, "IMPNFC", NFCCfg.IMP, 5);
        PosPrinter = std::make_unique<zorbal::escpos::TPosPrinter>();
        configuraPos(*PosPrinter, NFCCfg.IMP, Pastas().Raiz());
    }
    if (auto fil = FDados->Filial()) FProduto->DefineCrt(fil->FilCrt);

    NFC->Configura(TNfceParametros{FNFCServer, NFCCfg.IMP, NFCCfg.REG, FEmi});
    // QR code version 2 (with the CSC) or 3 (technical note 2025.001, no CSC).
    if (auto* motor = dynamic_cast<INfceDocumento*>(NFC.get()))
        motor->DefineVersaoQrCode(ini.ReadInteger("NFC", "VERSAO QRCODE", 2) == 3 ? 3 : 2);
    if (!NFC->Disponivel()) {
        Op().TfMessQPara("NFC-e", "não disponível neste terminal");
        return -1;
    }
    if (FNFCServer == "LOCAL") {
        const int r = NFC->ConfigCertDig();
        if (r == -1) {
            Op().TfMessQPara("Certificado Digital", "com problemas !!!");
            return -1;
        }
        if (r == -2) {
            Op().TfMessQPara("Certificado Digital", "Vencido!!!");
            return -1;
        }
    }
    return 0;
}

void TEcf::ConfiguraTef(TIniFile& ini) {
    const std::string tipo = nome(ini, "TEF", "TIPO", "SEM");
    FTemTEF = tipo != "SEM";
    if (!FTemTEF) return;
    TTefParametros t;
    t.versaoAplicacao = FVrsApl;
    t.suportaSaque = ini.ReadFlag("TEF", "SUPORTA SAQUE", "NAO");
    t.suportaDesconto = ini.ReadFlag("TEF", "SUPORTA DESCONTO", "NAO");
    if (tipo == "TEFDIAL")
        t.rota = TTefRota::TefDial;
    else if (tipo == "TEFDISC")
        t.rota = TTefRota::TefDisc;
    else if (tipo == "DTEF")
        t.rota = TTefRota::CliDTEF;
    else if (tipo == "SITEF")
        t.rota = TTefRota::CliSiTef;
    FTEFTip = t.rota;
    // File exchange: the manager's folders (each family has its own) and amount format.
    const bool disc = t.rota == TTefRota::TefDisc;
    const std::string base = Pastas().Raiz() + (disc ? "/../TEF_DISC/" : "/../TEF_DIAL/");
    t.pastaReq = ini.ReadString("TEF", "PASTA REQ", base + "REQ");
    t.pastaResp = ini.ReadString("TEF", "PASTA RESP", base + "RESP");
    t.pastaEstado = Pastas().Dat() + "tef";
    t.formatoValor =
        primeiraLetra(ini.ReadString("TEF", "FORMATO VALOR", disc ? "VIRGULA" : "CENTAVOS")) == "V"
            ? TTefFormatoValor::Virgula
            : TTefFormatoValor::Centavos;
    t.esperaStatusMs = ini.ReadInteger("TEF", "TEMPO STATUS", 7) * 1000;
    t.esperaRespostaMs = ini.ReadInteger("TEF", "TEMPO RESPOSTA", 300) * 1000;
    FTEF = Dispositivos().Tef();
    FTEF->Configura(t);
    FTEF->DefineAguarda([this] {
        bool interromper = false;
        onTEFAguardaResp("", 0, interromper);
    });
    FTefAtivo = false;
}
