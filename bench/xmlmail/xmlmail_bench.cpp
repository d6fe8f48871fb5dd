// One fiscal XML mailing run of COUNT notes of about BYTES each, one kind, two recipients, with
// the reception service stand-in and an SMTP server on loopback; then the floors of each step
// on the same servers: curl fetching the same pages in one process, `zip -q -j` of the same
// files, curl sending the same archive as a prebuilt message to each recipient.
//
//   bench-xmlmail --rest-library PATH [--count N] [--bytes B]
//
// Output, one "name<TAB>value" line each: times in ms, memory growth in KB (peak resident
// size during the step minus the size when it began), the archive's size in KB. With
// XMLMAIL_PROBE=1 it first times the pages through the REST layer alone and through
// ConsultarNotas alone, one after the other (probe_*).
#include "data/CaminhoIni.h"
#include "data/UConexao.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "mailing/EnvioEmailController.h"
#include "web/REST.h"
#include "web/RecepcaoNFService.h"
#include "platform/ProgramFolder.h"
#include "tests/support/RecepcaoServer.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/TestDatabase.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Reads the number after "VmRSS:" in /proc/self/status, in kB; atol skips the spaces and stops at
// " kB". Returns 0 when the file or the line is missing, and then every growth reads 0.
long RssKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Samples the resident size; the peak since the last Start.
class Memoria {
public:
    // The sampler starts in the constructor and reads RSS every 2 ms. The loop only raises peak_.
    // On failure compare_exchange_weak reloads p, so a reset by Start between the load and the
    // exchange is compared again.
    Memoria() : thread_([this] {
        while (!stop_) {
            const long r = RssKb();
            long p = peak_.load();
            while (r > p && !peak_.compare_exchange_weak(p, r)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }) {}
    // The thread notices stop_ within one 2 ms sleep, so the join returns quickly.
    ~Memoria() {
        stop_ = true;
        thread_.join();
    }
    // Discards the earlier peak. Growth then covers only samples taken from here on, and it is
    // never below 0, because the sampler only raises peak_ above base_.
    void Start() {
        base_ = RssKb();
        peak_ = base_;
    }
    // For example, base 100000 KB and peak 130000 KB give 30000. A step shorter than 2 ms may show
    // 0, because no sample was taken.
    long Growth() const { return peak_.load() - base_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<long> peak_{0};
    long base_ = 0;
    // This is declared last so the thread starts only after stop_ and peak_ are initialised.
    // Members are built in declaration order.
    std::thread thread_;
};

// Gives the difference in fractional milliseconds; 1.5 s gives 1500.0.
double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The time includes starting the shell. A nonzero status ends the whole benchmark with exit code
// 1, so a failed floor never gives a ratio.
double Timed(const std::string& command) {
    const auto t0 = Clock::now();
    if (std::system(command.c_str()) != 0) {
        std::cerr << "falhou (" << std::system(nullptr) << "): " << command << "\n";
        std::exit(1);
    }
    return Ms(t0, Clock::now());
}

void Exec(db::Connection& c, const std::string& sql) { c.ExecuteUnparsed(sql); }

}  // namespace

int main(int argc, char** argv) {
    int count = 20000, bytes = 6000;
    std::string restLibrary;
    // Reads flag/value pairs. A flag with no value after it is ignored, an unknown flag also skips
    // the next argument, and atoi turns a non-number into 0. --rest-library has no default.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--count") count = std::atoi(argv[i + 1]);
        else if (a == "--bytes") bytes = std::atoi(argv[i + 1]);
        else if (a == "--rest-library") restLibrary = argv[i + 1];
    }
    testsupport::TestDatabase shop;
    const auto dir = shop.Folder();
    std::filesystem::copy_file(restLibrary, dir / "QuorvelREST.so");
    CaminhoIni::Save(shop.File().string(), "SYSDBA", "");
    // The description joins the note kind, count and size with colons; with the defaults it is
    // "NF_E:20000:6000".
    auto recepcao = testsupport::RecepcaoServer::Start("NF_E:" + std::to_string(count) + ":" + std::to_string(bytes), true);
    std::string why;
    ::setenv("QUORVEL_SMTP_SIZE_LIMIT", "1000000000", 1);
    testsupport::SmtpServer::Options smtpOptions;
    auto smtp = testsupport::SmtpServer::Start(smtpOptions, &why);
    if (!smtp) {
        std::cerr << "SMTP: " << why << "\n";
        return 1;
    }
    std::ofstream(dir / "RecepcaoNF.ini") << "[SERVICO]\r\nURL=" << recepcao->Url() << "\r\n";
    // These files use CR LF line endings. The mail settings give only the host; the port goes into
    // PARACAD below.
    std::ofstream(dir / "ConfigMail.ini") << "[Email]\r\nOpcaoEnvio=0\r\nServidor_smtp=127.0.0.1\r\nNomeEmpresa=Loja\r\n"
                                             "De=loja@exemplo.com.br\r\nUsuario=\r\nSenha=\r\nSSL=N\r\n";
    // Taken after CaminhoIni::Save has written the database path.
    auto& conexao = TConexao::getInstancia().GetConnection();
    // These statements add columns, enable XML mailing of NF-e for company 01 to two recipients,
    // set its last dispatch date and mark it as not in progress, and let MESTRE start the run.
    // They must run before the controller is built.
    Exec(conexao, "ALTER TABLE FILIAIS ADD ENVXML_DATA_ULT_DISPARO DATA, ADD ENVXML_USUARIO_DISPARO VARCHAR20, "
                  "ADD ENVXML_EMPROCESSAMENTO VARCHAR1");
    Exec(conexao, "ALTER TABLE CADUSUA ADD DISPARAENVIOXML INTEIRO");
    Exec(conexao, "UPDATE PARANF SET ENVXML_ATIVO = 1, ENVXML_CODEMPRESAS = '01', ENVXML_TIPOENVIO = 0, "
                  "ENVXML_INTERVALODIAS = 1, ENVXML_TPNFE = 1, ENVXML_TPNFCE = 0, ENVXML_TPNFSE = 0, "
                  "ENVXML_EMAILDESTINATARIOS = 'contador@exemplo.com.br;fiscal@exemplo.com.br'");
    Exec(conexao, "UPDATE FILIAIS SET ENVXML_DATA_ULT_DISPARO = '2026-01-15', ENVXML_EMPROCESSAMENTO = 'N' "
                  "WHERE CODEMPRESA = '01'");
    Exec(conexao, "UPDATE CADUSUA SET DISPARAENVIOXML = 1 WHERE USUARIO = 'MESTRE'");
    // This is the only place the SMTP server's port reaches the run.
    Exec(conexao, "UPDATE PARACAD SET PORTACOMUNICACAO = " + std::to_string(smtp->Port()));

    if (std::getenv("XMLMAIL_PROBE")) {
        const auto t0 = Clock::now();
        double rest = 0;
        // Ten notes per page, rounded up: 20000 notes give 2000 pages and 25 give 3.
        for (int p = 0; p < (count + 9) / 10; ++p) {
            const auto a = Clock::now();
            TRESTBuilder b;
            b.SetMethod(1).SetBaseURL(recepcao->Url()).SetRoute("/v1/nota").SetQuery("tipoNFe=NF_E&size=10&page=" + std::to_string(p));
            auto e = b.Build();
            e->Execute();
            const std::string body = e->Body();
            rest += Ms(a, Clock::now());
        }
        std::printf("probe_rest_only_ms\t%.0f\n", rest);
        const auto t1 = Clock::now();
        for (int p = 0; p < (count + 9) / 10; ++p)
            TRecepcaoNFService::getInstancia().ConsultarNotas("1", "P", p, "", "", "", "", "", "", "NF_E");
        // The first figure is the REST-only loop including building each request; the second is
        // the ConsultarNotas loop.
        std::printf("probe_total_ms\t%.0f\t%.0f\n", Ms(t0, t1), Ms(t1, Clock::now()));
    }
    // Created after the probe, so its sampling does not overlap the probe loops.
    Memoria memoria;
    std::map<std::string, Clock::time_point> marcas;
    std::map<std::string, long> picos;
    TEnvioEmailController controller(conexao, "MESTRE", "01");
    controller.SetHoje(std::chrono::sys_days(std::chrono::year(2026) / 2 / 10));
    // The step boundaries come from the exact progress texts. If one of them changes, its mark is
    // never set, and marcas[] yields a zero time_point, which gives a meaningless duration. No
    // text marks the end of packing, so the first send closes it.
    controller.SetOuvinte([&](std::string_view, std::string_view texto) {
        const std::string t(texto);
        if (t == "Baixando XMLs.") {
            marcas["download0"] = Clock::now();
            memoria.Start();
        } else if (t == "XMLs baixados.") {
            marcas["download1"] = Clock::now();
            picos["download"] = memoria.Growth();
        } else if (t == "Compactando arquivos.") {
            marcas["packing0"] = Clock::now();
            memoria.Start();
        }
    });
    auto envio = TEnvioEmailController::EnvioPadrao();
    controller.SetEnvio([&](db::Connection& c, const std::string& para, const std::string& assunto, bool padrao,
                            const std::vector<std::string>& anexos, const std::string& corpo, std::string& motivo) {
        // Only the first send closes packing and restarts the memory base. Later sends just move
        // mailing1, so mailing time and growth cover both recipients.
        if (!marcas.count("mailing0")) {
            marcas["packing1"] = marcas["mailing0"] = Clock::now();
            picos["packing"] = memoria.Growth();
            memoria.Start();
        }
        const bool ok = envio(c, para, assunto, padrao, anexos, corpo, motivo);
        marcas["mailing1"] = Clock::now();
        picos["mailing"] = memoria.Growth();
        return ok;
    });
    // On failure the text files of the log folder are printed so the cause is visible.
    if (!controller.Executar()) {
        std::cerr << "o envio falhou:\n";
        std::system(("cat " + (dir / "log").string() + "/*.txt >&2").c_str());
        return 1;
    }
    const auto archive = dir / "XMLS_NF_E_12345678000195_01012026_31012026.zip";
    // The name must match the one the controller builds. If it does not, file_size throws and the
    // benchmark ends.
    const auto archiveKb = static_cast<long>(std::filesystem::file_size(archive) / 1024);

    // Floors, on the same servers and files.
    const auto floor = dir / "floor";
    std::filesystem::create_directories(floor / "pages");
    // The same ten-per-page count as the run, so curl fetches the same number of pages.
    const int pages = (count + 9) / 10;
    {
        std::ofstream cfg(floor / "curl.cfg");
        for (int p = 0; p < pages; ++p)
            cfg << "url = \"" << recepcao->Url()
                << "/v1/nota?cnpj=12345678000195&tipoAmbiente=PRODUCAO&tipoNFe=NF_E&dataEmissaoInicial=2026-01-01&"
                   "dataEmissaoFinal=2026-01-31&numNfInicial=00000001&numNfFinal=99999999&serieInicial=01&"
                   "serieFinal=99&page="
                << p << "&size=10&sort=numNF\"\noutput = \"" << (floor / "pages" / (std::to_string(p) + ".json")).string()
                << "\"\n";
    }
    // One curl process reads the url/output pairs from the config file and fetches every page.
    const double curlDownload = Timed("curl -s -K '" + (floor / "curl.cfg").string() + "'");
    // The same files as the run wrote, for zip.
    Timed("/usr/bin/python3 -c 'import json,os,sys\n"
          "src,dst=sys.argv[1],sys.argv[2]\nos.makedirs(dst,exist_ok=True)\n"
          "for f in os.listdir(src):\n"
          "  for n in json.load(open(os.path.join(src,f),encoding=\"utf-8\"))[\"content\"]:\n"
          "    open(os.path.join(dst,\"%s_AUT_%s_%s.xml\"%(n[\"tipoNFe\"],n[\"numNF\"],n[\"serie\"])),\"wb\").write(n[\"xml\"].encode())\n"
          "' '" + (floor / "pages").string() + "' '" + (floor / "xml").string() + "'");
    // -j stores bare file names, and -@ reads the list from ls on stdin. The Python step that
    // wrote the files is timed but not counted.
    const double zip = Timed("cd '" + (floor / "xml").string() + "' && ls | zip -q -j ../floor.zip -@");
    // The archive as one prebuilt message, sent once per recipient.
    Timed("/usr/bin/python3 -c 'import sys,email.policy\nfrom email.message import EmailMessage\n"
          "m=EmailMessage()\nm[\"Subject\"]=\"Notas Fiscais Eletrônicas\"\nm[\"From\"]=\"loja@exemplo.com.br\"\n"
          "m[\"To\"]=\"contador@exemplo.com.br\"\nm.set_content(\"corpo\")\n"
          "m.add_attachment(open(sys.argv[1],\"rb\").read(),maintype=\"application\",subtype=\"zip\",filename=\"x.zip\")\n"
          "open(sys.argv[2],\"wb\").write(m.as_bytes(policy=email.policy.SMTP))' '" +
          archive.string() + "' '" + (floor / "msg.eml").string() + "'");
    const std::string smtpUrl = "smtp://127.0.0.1:" + std::to_string(smtp->Port());
    double curlMail = 0;
    // One transfer per recipient, as the run makes. Building the message in Python is not counted.
    for (const char* rcpt : {"contador@exemplo.com.br", "fiscal@exemplo.com.br"})
        curlMail += Timed("curl -sS --url " + smtpUrl + " --mail-from loja@exemplo.com.br --mail-rcpt " + rcpt +
                          " -T '" + (floor / "msg.eml").string() + "'");

    // A default or missing mark gives a time of 0 or a nonsensical one here.
    const double download = Ms(marcas["download0"], marcas["download1"]);
    const double packing = Ms(marcas["packing0"], marcas["packing1"]);
    const double mailing = Ms(marcas["mailing0"], marcas["mailing1"]);
    std::printf("notes\t%d\narchive_kb\t%ld\n", count, archiveKb);
    std::printf("download_ms\t%.0f\ncurl_download_ms\t%.0f\ndownload_ratio\t%.2f\ndownload_growth_kb\t%ld\n", download,
                curlDownload, download / curlDownload, picos["download"]);
    std::printf("packing_ms\t%.0f\nzip_ms\t%.0f\npacking_ratio\t%.2f\npacking_growth_kb\t%ld\n", packing, zip,
                packing / zip, picos["packing"]);
    std::printf("mailing_ms\t%.0f\ncurl_mailing_ms\t%.0f\nmailing_ratio\t%.2f\nmailing_growth_kb\t%ld\n", mailing,
                curlMail, mailing / curlMail, picos["mailing"]);
    return 0;
}
