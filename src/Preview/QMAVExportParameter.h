#pragma once

#include <QString>

/**
 * @brief What the export dialog hands to the export progress window: the
 * file name without extension, the output folder, the container ("MP4",
 * "MOV", "M4A"; empty after a device export), the resolution text ("WxH")
 * and the device name of a device export. All empty when created.
 */
class QMAVExportParameter
{
public:
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    QString outputPath() const { return m_outputPath; }
    void setOutputPath(const QString &outputPath) { m_outputPath = outputPath; }
    QString format() const { return m_format; }
    void setFormat(const QString &format) { m_format = format; }
    QString solution() const { return m_solution; }
    void setSolution(const QString &solution) { m_solution = solution; }
    QString formatDevice() const { return m_formatDevice; }
    void setFormatDevice(const QString &formatDevice) { m_formatDevice = formatDevice; }

private:
    QString m_fileName;
    QString m_outputPath;
    QString m_format;
    QString m_solution;
    QString m_formatDevice;
};
