// The shared reader suite over the zip formats.
#include "engine/SharedReaderSuite.h"

namespace tabulon::test {

INSTANTIATE_TEST_SUITE_P(ZipFormats, SharedReaderSuite,
                         ::testing::Values(ReaderUnderTest{"pptx", &WritePptxDeck},
                                           ReaderUnderTest{"odp", &WriteOdpDeck}),
                         [](const auto& info) { return info.param.format; });

}  // namespace tabulon::test
