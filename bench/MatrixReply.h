#pragma once

// The body of a matrix reply of one table with eight columns and sparse rows, as a MySQL
// table list gives: the benchmarks of bridge calls and bridge screens answer it from the
// fake bridge. Cell c of row r is "value_<r>_<c>", the third column a number (17 r); every
// cell with (r + c) divisible by 5 is missing, and cells come last column first.

#include <string>

inline std::string matrixReply(int rows) {
    std::string text = R"({"Success":true,"Message":null,"Id":"5f0c8e52","Tables":[{"Name":"Tables","CurrentPage":1,"TotalPages":1,"Columns":[)";
    const char* names[] = {"Name", "Engine", "Rows", "Collation", "Created", "Comment", "Size", "Format"};
    for (int c = 0; c < 8; ++c) {
        if (c) text += ",";
        text += R"({"Name":")" + std::string(names[c]) + R"(","Header":")" + names[c] + R"(","Type":"String","Length":32,"Order":)" +
                std::to_string(c + 1) + R"(,"Hide":"N"})";
    }
    text += R"(],"Rows":[)";
    for (int r = 0; r < rows; ++r) {
        if (r) text += ",";
        text += R"({"Order":)" + std::to_string(r + 1) + R"(,"Columns":[)";
        bool first = true;
        for (int c = 7; c >= 0; --c) {
            if ((r + c) % 5 == 0) continue;
            if (!first) text += ",";
            first = false;
            text += R"({"Column":)" + std::to_string(c + 1) + R"(,"Value":)" +
                    (c == 2 ? std::to_string(r * 17) : "\"value_" + std::to_string(r) + "_" + std::to_string(c) + "\"") + "}";
        }
        text += "]}";
    }
    return text + "]}]}";
}
