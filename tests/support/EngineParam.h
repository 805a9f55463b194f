#pragma once
// Server tests that run on both engines: parameterised by jetsql::Engine,
// the PostgreSQL run serving the demo account set from a schema of its own
// (PgTestSchema.h) and skipped, visibly, without a test cluster.
//
//   class Calls : public ::testing::TestWithParam<jetsql::Engine> { ... };
//   INSTANTIATE_TEST_SUITE_P(Engines, Calls, bothEngines(), engineParamName);
//   ... in SetUp or the test, before the first client signs in:
//   SERVE_ON_ENGINE(GetParam(), server, onPostgres);

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "PgTestSchema.h"
#include "jetsql/Translator.h"

inline auto bothEngines() { return ::testing::Values(jetsql::Engine::Sqlite, jetsql::Engine::Postgres); }

inline std::string engineParamName(const ::testing::TestParamInfo<jetsql::Engine>& info) {
    return info.param == jetsql::Engine::Postgres ? "Postgres" : "Sqlite";
}

// Serves the server's account set "001" on the engine (nothing to do for
// SQLite); skips the test when PostgreSQL is asked for but not available.
#define SERVE_ON_ENGINE(engine, server, holder)                                                           \
    do {                                                                                                  \
        if ((engine) == jetsql::Engine::Postgres) {                                                       \
            if (!PgTestSchema::conninfo())                                                                \
                GTEST_SKIP() << "PostgreSQL cases skipped: SHOPDESK_TEST_PG is not set (scripts/test.sh " \
                                "starts a cluster and sets it)";                                          \
            holder = serveFromPostgres(server);                                                           \
        }                                                                                                 \
    } while (0)

namespace jetsql {
// Parameters shown by name in test output.
inline void PrintTo(Engine engine, std::ostream* os) { *os << (engine == Engine::Postgres ? "Postgres" : "Sqlite"); }
}  // namespace jetsql
