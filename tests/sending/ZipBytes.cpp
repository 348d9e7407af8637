/*
 * Builds zip archives wholly in memory with libzip and returns their bytes as a string. ZipOf adds
 * the entries to an archive over a buffer source, closes it so that the buffer holds the finished
 * file, then reads the buffer back. XlsxOf writes the parts of a one-sheet workbook as text and
 * hands them to ZipOf.
 */
#include "ZipBytes.h"

#include <zip.h>

#include <memory>
#include <stdexcept>

namespace smsdesk::testing {

std::string ZipOf(const ZipEntries& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (buffer == nullptr) throw std::runtime_error("zip_source_buffer_create");
  // A successful open takes over one reference, which zip_close gives up; the extra one taken
  // here, held by freeBuffer, keeps the buffer readable after the close.
  zip_source_keep(buffer);
  const auto freeBuffer = std::unique_ptr<zip_source_t, void (*)(zip_source_t*)>(buffer, &zip_source_free);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("zip_open_from_source");
  for (const auto& [name, content] : entries) {
    // The final 0 leaves the bytes owned by entries, and libzip reads them during zip_close, so
    // they must stay unchanged until then.
    zip_source_t* file = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (file == nullptr || zip_file_add(archive, name.c_str(), file, ZIP_FL_OVERWRITE) < 0) {
      // zip_file_add takes over the source only on success, so after a failure it is still freed
      // here; freeing a null source does nothing.
      zip_source_free(file);
      zip_discard(archive);
      throw std::runtime_error("zip_file_add " + name);
    }
  }
  if (zip_close(archive) < 0) {
    // A failed zip_close leaves the archive open, so it still has to be discarded.
    zip_discard(archive);
    throw std::runtime_error("zip_close");
  }
  zip_stat_t stat;
  if (zip_source_stat(buffer, &stat) < 0 || zip_source_open(buffer) < 0) throw std::runtime_error("zip_source_open");
  std::string bytes(static_cast<std::size_t>(stat.size), '\0');
  const zip_int64_t read = zip_source_read(buffer, bytes.data(), bytes.size());
  zip_source_close(buffer);
  if (read != static_cast<zip_int64_t>(bytes.size())) throw std::runtime_error("zip_source_read");
  return bytes;
}

std::string XlsxOf(const std::string& sheetData, const std::vector<std::string>& sharedStrings,
                   const std::string& worksheetHead, const std::string& prolog, const std::string& worksheetTail) {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::string strings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + main + "\">";
  // Each text goes in unescaped, so markup in it becomes part of the XML. Cells refer to these
  // strings by position, counted from 0.
  for (const std::string& text : sharedStrings) strings += "<si><t>" + text + "</t></si>";
  strings += "</sst>";
  return ZipOf({
      {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"},
      {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" + relationships +
                              "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" + relationships + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
       "<Relationship Id=\"rId2\" Type=\"" + relationships + "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
       "</Relationships>"},
      {"xl/sharedStrings.xml", strings},
      {"xl/worksheets/sheet1.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + prolog + "<worksheet xmlns=\"" +
                                       main + "\">" + worksheetHead + "<sheetData>" + sheetData +
                                       "</sheetData>" + worksheetTail + "</worksheet>"},
  });
}

}  // namespace smsdesk::testing
