// Starts and stops the PostgreSQL server that a whole ctest run shares:
//   zandvoeter-test-postgres start|stop FOLDER
#include <cstring>
#include <iostream>

#include "postgres_cluster.h"

int main(int argc, char** argv) {
    using zdv::server::testing::PostgresCluster;
    if (argc != 3 || (std::strcmp(argv[1], "start") != 0 && std::strcmp(argv[1], "stop") != 0)) {
        std::cerr << "usage: zandvoeter-test-postgres start|stop FOLDER\n";
        return 2;
    }
    if (std::strcmp(argv[1], "stop") == 0) {
        PostgresCluster::stopAt(argv[2]);
        return 0;
    }
    std::string error;
    auto cluster = PostgresCluster::start(argv[2], false, error);
    if (!cluster) {
        std::cerr << error << "\n";
        return 1;
    }
    // Left running for the tests; the stop step ends it.
    cluster->keepRunning();
    std::cout << "PostgreSQL for the tests runs in " << argv[2] << "\n";
    return 0;
}
