// Another workstation's program writing to a company while a benchmark reads it: every
// `intervalo` milliseconds it commits one transaction through the SQLite C API (a row
// of action history, and one stock receipt marked as revised or not, in turn over the
// receipts), until its standard input is closed; then it prints how many it committed.
// "listo" on its standard output tells it has made its first commit. With
// $KAL_ESCRITOR_CPU it runs on that processor (a benchmark pinned to another one
// does not share its own with it).
//
//   kal_escritor_bench <company file> <interval in ms>
#include "platform/ado/dialecto.h"

#include <sqlite3.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "use: %s <company file> <interval in ms>\n", argv[0]);
        return 2;
    }
    const int intervalo = std::atoi(argv[2]);
    if (const char* cpu = std::getenv("KAL_ESCRITOR_CPU"); cpu && *cpu) {
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        CPU_SET(std::atoi(cpu), &cpus);
        if (sched_setaffinity(0, sizeof cpus, &cpus) != 0) std::fprintf(stderr, "KAL_ESCRITOR_CPU: not set\n");
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK || intervalo <= 0) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    sqlite3_busy_timeout(db, 60000);
    ado::dialecto::RegistrarExtensiones(db);  // (the text columns' collation and checks)
    sqlite3_int64 recepciones = 0;
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT MAX(ID) FROM V_MV_STOCK", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            recepciones = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    if (recepciones <= 0) {
        std::fprintf(stderr, "the company has no stock receipts\n");
        return 1;
    }
    std::atomic<bool> fin{false};
    std::thread entrada([&fin] {
        char c;
        while (read(0, &c, 1) > 0) {
        }
        fin = true;
    });
    long confirmadas = 0;
    for (sqlite3_int64 k = 0; !fin; ++k) {
        const std::string sql =
            "BEGIN IMMEDIATE; INSERT INTO V_MV_CPTEACCIONES (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_ACCION, USUARIO, PC) "
            "VALUES ('OC', '000100000001A', 0, 'M', 'otro', 'PC-2'); UPDATE V_MV_STOCK SET REVISADO = 1 - REVISADO WHERE ID = " +
            std::to_string(1 + (k * 7919) % recepciones) + "; COMMIT";
        char* error = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "commit: %s\n", error ? error : "?");
            sqlite3_free(error);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        } else if (++confirmadas == 1) {
            std::printf("listo\n");
            std::fflush(stdout);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(intervalo));
    }
    entrada.join();
    sqlite3_close(db);
    std::printf("%ld\n", confirmadas);
    return 0;
}
