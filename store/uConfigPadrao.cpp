// The configuration file written on a new installation: every key the terminal
// reads, section by section, with its default and a line saying what it does.
// Keys left at their default are written commented out (";"), so the file shows
// what can be set without changing anything. The few keys written active make a
// fresh installation work without hardware: the non-fiscal receipt, printed into
// a file below the installation.
#include "store/uInstalacao.h"

namespace Instalacao {

const std::string& ConfigIniPadrao() {
    static const std::string s =
        R"INI(; ============================================================================
; ZORBAL PDV - config.ini
; ============================================================================
; Linhas iniciadas por ";" sao comentarios. Secoes e chaves valem sem
; diferenca de maiusculas e minusculas. Cada chave aparece com o seu valor
; padrao: as comentadas valem como estao; para mudar, tire o ";" e altere.
; Onde o texto diz "letra", so a primeira letra do valor conta ("SIM" = "S").
;
; Instalacao nova: o terminal comeca SEM equipamento fiscal, emitindo o recibo
; nao fiscal (MARCA=NFISC em [ECF]) numa impressora ESC/POS "de arquivo":
; o recibo vai para tmp/recibo.prn dentro da pasta de instalacao (veja
; [NCF] e [POSPRINTER]). Troque pelos equipamentos reais antes de vender.

[SISTEMA]
; Numero da filial (loja) deste terminal.
;FILIAL=1
; Numero do terminal (PDV) quando o equipamento fiscal nao e impressora
; fiscal; com impressora fiscal o sistema grava aqui o numero dela.
;PDV=1
; Mensagem impressa no fim dos cupons.
;MENSAGEM CUPOM=OBRIGADO, VOLTE SEMPRE
; Modo de consulta de precos (letra S/N) e consulta falada (letra S/N).
;FAZ CONSULTA=N
;FALA CONSULTA=N
; Pede o vendedor em cada venda (letra S/N).
;TEM VENDEDOR=N
; Permite fechamento parcial do caixa (letra S/N).
;FECHAMENTO PARCIAL=N
; Mostra os valores no fechamento do caixa e oferece imprimi-los (letra S/N).
;MOSTRA FECHAMENTO=N
; Participa de campanha promocional (letra S/N; guardado, sem efeito).
;PARTICIPA CAMPANHA=N
; Imprime segunda via do cupom fiscal (letra S/N).
;SEGUNDA VIA DE CUPOM FISCAL=NAO
; Pede motivo no cancelamento e no desconto (letra S/N).
;PEDIR MOTIVO DE CANCELAMENTO=N
;PEDIR MOTIVO DE DESCONTO=N
; Pesquisa de clientes: por NOME ou outro modo (letra).
;PESQUISAR CLIENTES=NOME
; Chave da pesquisa numerica de clientes.
;PESQUISA NUMERICA DE CLIENTE=CPF
; Oferece importar comandas da retaguarda (letra S/N).
;IMPORTAR COMANDA=NAO
; Imprime leitura X na abertura do caixa (letra S/N).
;LEITURA X NA ABERTURA DO CAIXA=NAO
; Usa o CPF do cliente identificado no cupom (letra S/N).
;APROVEITAR CPF DO CLIENTE PARA CUPOM=NAO
; Mensagens de diagnostico na tela (letra S/N).
;TRACE=N
; Varios caixas (gavetas 1 a 4) no mesmo terminal (letra S/N).
;MULTI=N
; Nome do titular para a Nota Fiscal Paulista.
;CLIENTE=
; Total do item pesado: S trunca, outra letra arredonda.
;TRUNCAR=S
; Versao do formato da carga de produtos.
;VERSAO CARGA=2.1
; Itens pesados (letra): T pede o total, B le a balanca serial,
; P pede a quantidade, N recusa itens pesados.
;PESO VARIAVEL=TOTAL
; Chave que cifra as senhas de usuarios. Deve ser a mesma da retaguarda;
; trocar torna invalidas as senhas gravadas. Vazia: a chave de fabrica.
;CHAVE SENHA=

[SERVIDOR PDV]
; Ligacao com o servidor (letra): L local.
;TIPO=LOCAL
; Servidor primario e secundario.
;PRIMARIO=127.0.0.1
;SECUNDARIO=
; A cada quantos toques do relogio (6 s) o programa de transferencia roda.
;TICK DE CARGA=20

[SERVER]
; Endereco do servidor da retaguarda e a porta dos servicos.
;PRIMARIO=LocalHost
;PORTA=55407
; S (maiuscula): servidor de teste nesta maquina, na raiz.
;DEBUG=NAO
; Protocolo: http ou https.
;PROTOCOLO=http
; Com https, confere o certificado do servidor (letra S/N) e, se preciso,
; o arquivo da autoridade certificadora.
;VERIFICA CERTIFICADO=S
;CERTIFICADO CA=
; Usuario e senha de servico na retaguarda. Vazios: a conta de servico de
; fabrica. Guarde este arquivo com acesso restrito se preencher a senha.
;USUARIO=
;SENHA=

[GAVETA]
; Gaveta: SEM, ECF (pela impressora fiscal), NFISC ou a marca da impressora.
;TIPO=SEM
; Confere se a gaveta fechou (letra S/N) e sinal invertido (letra S/N).
;VERIFICA GAVETA=NAO
;INVERTIDA=NAO
; Espera do troco na tela, em pausas de 60 ms.
;TEMPO DE ESPERA=100

[ECF]
; Equipamento fiscal: uma marca de impressora fiscal (BEMA, BEMATECH, DARUMA,
; SWEDA, SWEDASTX, ELGIN, ZANTHUS, ZPM, FISCNET, EPSON, NCR), SAT, NFC,
; ou NFISC para o recibo nao fiscal. Vazio: nenhum.
MARCA=NFISC
; Modelo da impressora fiscal (codigo do arquivo CAT 52).
;MODELO=0
; Porta serial (COM0 procura nas portas) e velocidade.
;PORTA=COM1
;BAUD=115200
; Tempo limite de resposta, em segundos.
;TIMEOUT=15
; Linhas entre cupons (0 = o padrao da impressora).
;LINHAS ENTRE CUPONS=0
; Aciona a guilhotina (letra S/N).
;ACIONA GUILHOTINA=NAO
; Depois da reducao Z (letra): S fecha o programa, D desliga o computador.
;DEPOIS DO Z=NADA
; Indice do relatorio gerencial dos recibos.
;INDICE DO RECIBO=0
; Permite alternar entre fiscal e nao fiscal (letra S/N).
;DUAL=NAO
; Numero de serie do equipamento: gravado pelo sistema.
;NUMSERIE=

[RECIBOS]
; Onde saem os recibos de sangria e recebimento: ECF, NFISC, SAT ou vazio.
;FONTE=
; Copias do recibo de sangria e do de recebimento (0 = nao imprime).
;SANGRIA=0
;RECEBIMENTO=0

[MENU]
; Mostra a reimpressao pelo banco de dados (letra S/N).
;BANCO DE DADOS=N
; Mostra a carga de produtos no menu (letra S/N).
;RECEBER CARGA=S

[BALANCA]
; Etiquetas de balanca: codigo de 13 digitos iniciado por "2"; do 2o digito
; saem TAMANHO DO CODIGO digitos de codigo do produto; os digitos 8 a 12 sao
; o preco em centavos. Codigos cadastrados iniciados por 2 ou 3 valem como
; produto, nunca como etiqueta.
;TAMANHO DO CODIGO=4
; Peso minimo aceito da balanca, em gramas.
;PESO MINIMO=0
; Balanca serial (usada com PESO VARIAVEL=B): FILIZOLA, TOLEDO, TOLEDO2180,
; URANO, LUCASTEC, MAGNA, DIGITRON, MAGELLAN, URANOPOP.
;MODELO=TOLEDO
;PORTA=COM1
;BAUD=2400

[SAT]
; Marca do SAT (SIMULADOR, EMULADOR, KIT-NITERE, KIT-SWEDA e KIT-CONTROL_ID
; usam valores de teste fixos).
;MARCA=SIMULADOR
; Versao da biblioteca instalada: gravada pelo sistema.
;DLL=
; Chamada da biblioteca (letra): 0 nenhuma, J convencao C, P padrao.
;MODELO=PADRAO
; Ambiente (letra): P producao, H homologacao.
;AMBIENTE=HOMOLOCAGAO
; Pagina de codigo do SAT.
;PAGINA=2
; Codigo de ativacao do SAT (vazio: o padrao).
;CODIGO DE ATIVACAO=638294150
; Registro do cupom (letra).
;REG=TOTAL
; Envio: LOCAL ou pelo servidor.
;ENVIO=LOCAL
; Versao do leiaute de dados enviado.
;VERSAO=0.06

[IMPSAT]
; Impressao do extrato do SAT (letra): D direto ESC/POS, outra: impressora do sistema.
;TIPO=DIRETA
; Corte do papel (letra).
;CORTE=NAO
; Impressora ESC/POS: TEXTO, EPSON, ELGIN, BEMATECH, DARUMA, VOX, DIEBOLD,
; EPSONP2, CUSTOM, STAR, ZJIANG, GPRINTER.
;MARCA=EPSON
; Pagina de codigo: 0, 437, 850, 852, 860, UTF8, 1252.
;PAGINA DE CODIGO=850
; Porta (COM1, /dev/usb/lp0, TCP:host:9100, FILE:caminho ou fila de impressao);
; com impressora do sistema, o nome da impressora.
;PORTA=COM1
;BAUD=115200
;COLUNAS=48
; Linhas entre documentos (ESC/POS) ou espaco final (impressora do sistema).
;ESPACO ENTRE CUPONS=0
;ESPACO ENTRE LINHAS=0
; Impressora do sistema: largura do papel e margens.
;LARGURA=302
;MARGEM TOPO=50
;MARGEM FUNDO=400
;MARGEM ESQUERDA=2
;MARGEM DIREITA=2
;IMPRESSORA=IMPPDV
; Item numa linha so e QR code ao lado do texto (letra S/N).
;IMPRIMIR EM 1 LINHA=SIM
;QRCODE LATERAL=SIM

[POSPRINTER]
; Impressora ESC/POS do recibo nao fiscal (com [NCF] MARCA=POSPRINTER) e do
; extrato do SAT. Um caminho FILE: relativo fica dentro da pasta de instalacao.
;MARCA=EPSON
;PAGINA DE CODIGO=850
PORTA=FILE:tmp/recibo.prn
;BAUD=115200
;COLUNAS=48
;ESPACO ENTRE CUPONS=5
;ESPACO ENTRE LINHAS=0

[NFC]
; Estado inicial: 0 imprime durante a venda, 21 compoe o documento no fim.
;ESTADO INICIAL=0
; Envio: LOCAL (com certificado digital neste terminal) ou pelo servidor.
;ENVIO=LOCAL
; Cartao obrigatorio (letra S/N).
;CARTAO OBRIGATORIO=NAO
; Linhas em branco depois do documento.
;LINFIMCUP=8
; QR code da NFC-e: 2 (com o CSC da filial) ou 3 (assinado, sem CSC).
;VERSAO QRCODE=2
; Servicos da SEFAZ: arquivo das autoridades certificadoras aceitas para o servidor
; (vazio: as do sistema), verificacao do certificado do servidor (N somente em
; laboratorio) e tempo limite de cada chamada, em milissegundos.
;CA SEFAZ=
;VERIFICA CERTIFICADO SEFAZ=S
;TEMPO LIMITE SEFAZ=15000

[IMPNFC]
; Impressora do DANFE NFC-e (ESC/POS; mesmas opcoes de [IMPSAT]).
;TIPO=DIRETA
;CORTE=NAO
;MARCA=EPSON
;PAGINA DE CODIGO=850
;PORTA=COM1
;BAUD=115200
;COLUNAS=48
;ESPACO ENTRE CUPONS=5
;ESPACO ENTRE LINHAS=0

[NCF]
; Recibo nao fiscal. MARCA: POSPRINTER usa a impressora de [POSPRINTER];
; outra marca (BEMATECH, EPSON, ELGIN, DARUMA, SWEDA, AXIOHM, DIEBOLD, MECAF)
; imprime cada linha direto na fila de impressao de PORTA.
MARCA=POSPRINTER
;PORTA=IMPPDV
; Caracteres por linha e linhas em branco no fim.
;TAMMAXLIN=48
;LINFIMCUP=12
; Termina toda linha com CR LF (letra S/N); sem isso, a impressora quebra a linha.
;FIM DE LINHA OBRIGATORIO=N
; Codigo de um caractere enviado antes e depois de cada linha (0 = nenhum).
;CARACTER ANTES=0
;CARACTER DEPOIS=0
; Estado inicial: 0 imprime durante a venda, 21 no fim.
;ESTADO INICIAL=0

[NFP]
; Gera os arquivos da Nota Fiscal Paulista (letra S/N) depois de cada Reducao Z e
; os envia por FTP ao servidor de arquivos, registrando cada um no banco remoto.
;GERAR=N
; Servidor de arquivos. FTPS=S (o padrao) exige TLS explicito (AUTH TLS) e nunca envia a
; senha sem criptografia; VERIFICAR CERTIFICADO=N aceita certificado nao assinado.
;SERVIDOR FTP=
;PORTA FTP=21
;USUARIO FTP=
;SENHA FTP=
;FTPS=S
;VERIFICAR CERTIFICADO=S
; CA FTP: arquivo com o certificado da autoridade que assinou o do servidor de arquivos
; (vazio = as autoridades do sistema). FTPS=N envia em texto puro: so em rede confiavel.
;CA FTP=
; Banco remoto (MySQL/MariaDB) da tabela cdarq000. SOCKET BD: servidor na mesma maquina.
;SERVIDOR BD=
;PORTA BD=3306
;SOCKET BD=
;BANCO=
;USUARIO BD=
;SENHA BD=
; Pasta onde o programa do fabricante do ECF deixa os arquivos do dia (vazia = nenhuma).
;PASTA FABRICANTE=

[EMAIL]
; Conta de e-mail da software house, por onde vai o LOG do SAT ao suporte. Sempre
; SMTP com STARTTLS exigido (nada sem criptografia). USUARIO vazio = o REMETENTE;
; SENHA vazia = a senha de fabrica. Guarde este arquivo com acesso restrito se
; preencher a senha.
;SERVIDOR=smtp.zorbal.com.br
;PORTA=587
;REMETENTE=pdv@zorbal.com.br
;USUARIO=
;SENHA=
; Confere o certificado do servidor (letra S/N); CERTIFICADO CA: arquivo da
; autoridade certificadora (vazio = as do sistema).
;VERIFICA CERTIFICADO=S
;CERTIFICADO CA=
; Caixa do suporte (varias separadas por ;) e os contatos do rodape da mensagem.
;SUPORTE=suporte@zorbal.com.br
;TELEFONE=(11) 4003-0000
;EMAIL CONTATO=contato@zorbal.com.br
;SITE=www.zorbal.com.br

[TEF]
; Cartao integrado: SEM, TEFDIAL, TEFDISC, DTEF ou SITEF.
;TIPO=SEM
; Permite saque e desconto no cartao (letra S/N).
;SUPORTA SAQUE=NAO
;SUPORTA DESCONTO=NAO
; TEFDIAL e TEFDISC: troca de arquivos com o gerenciador de pagamentos. Pastas
; de requisicao e de resposta do gerenciador (padrao: ../TEF_DIAL/REQ e RESP,
; ou ../TEF_DISC/..., ao lado da instalacao).
;PASTA REQ=
;PASTA RESP=
; Formato do valor: CENTAVOS ("10000") ou VIRGULA ("100,00"); padrao
; CENTAVOS no TEFDIAL e VIRGULA no TEFDISC.
;FORMATO VALOR=CENTAVOS
; Espera pelo arquivo de status (segundos) e pela resposta (segundos).
;TEMPO STATUS=7
;TEMPO RESPOSTA=300
; DTEF e SITEF dependem de bibliotecas do fornecedor que nao fazem parte
; deste terminal: o pagamento responde "nao disponivel neste terminal".
)INI";
    return s;
}

}  // namespace Instalacao
