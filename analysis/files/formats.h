// Readers and writers of the capture file formats. Decoders work on bytes
// in memory (the fuzz targets call them); `name` only labels messages.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "analysis/files/capture_data.h"
#include "kavrel/analysis.h"

namespace kavrel::analysis {

// .npy 1.0 (2.0 and 3.0 read too): shape (samples,) or (channels, samples).
CapturePtr decode_npy(std::span<const uint8_t> bytes, const std::string& name);
void write_npy(const std::string& path, const kavrel_samples& in);

// SigMF: the metadata text and the data file's bytes.
CapturePtr decode_sigmf(std::string_view meta_text, std::span<const uint8_t> data, const std::string& name);
void write_sigmf(const std::string& meta_path, const std::string& data_path, const kavrel_samples& in,
                 const kavrel_capture_meta& meta);

// One raw little-endian channel.
CapturePtr decode_raw(std::span<const uint8_t> bytes, kavrel_file_format format, const std::string& name);
void write_raw(const std::string& path, const kavrel_samples& in, int32_t channel);

// CSV: header ch0,ch1,... and a column per channel.
CapturePtr decode_csv(std::string_view text, const std::string& name);
void write_csv(const std::string& path, const kavrel_samples& in);

}  // namespace kavrel::analysis
