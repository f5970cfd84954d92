// Made-up editor program files, records and memory images for the demo and
// for tests. Nothing here is copied from a real editor: filler is generated.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "config/config_record.h"
#include "store/store.h"

namespace testdata {

// Deterministic filler bytes that never contain the record signature.
std::vector<uint8_t> Filler(size_t size, uint32_t seed = 1);

// A file of `size` bytes of filler with each record placed at its offset
// from the start of the file (records may overlap the end; they are cut).
std::vector<uint8_t> EditorFile(size_t size, const std::vector<std::pair<size_t, config::ConfigRecord>>& records,
                                uint32_t seed = 1);

// The usual case: the factory record at `offsetInTail` within the last 450
// bytes of a file of `size` bytes.
std::vector<uint8_t> EditorFileWithRecord(size_t size, size_t offsetInTail,
                                          const config::ConfigRecord& record = config::CompiledInRecord());

// A record with a different colour in every colour field, distinct flag
// values and distinct opaque bytes, so that a swapped offset shows.
config::ConfigRecord DistinctRecord();

// A memory image of `size` bytes with the record at byte `offset`.
std::vector<uint8_t> MemoryImage(size_t size, size_t offset, const config::ConfigRecord& record);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::string& path);

}  // namespace testdata
