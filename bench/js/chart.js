'use strict';
// The benchmark table as an SVG bar chart: one group per workload, each bar
// one row (ours filled, peers outlined), scaled within its group.

function escapeXml(text) {
  return String(text).replace(/[<>&"]/g, (c) => ({ '<': '&lt;', '>': '&gt;', '&': '&amp;', '"': '&quot;' })[c]);
}

// groups: [{ title, unit, bars: [{ label, value, ours }] }]; note: a line
// under the title (machine and date).
function barChart(title, note, groups) {
  const width = 860;
  const labelWidth = 330;
  const barArea = width - labelWidth - 110;
  const barHeight = 20;
  const gap = 6;
  let y = 60;
  const parts = [];
  for (const group of groups) {
    parts.push(`<text x="12" y="${y}" font-weight="bold">${escapeXml(group.title)}</text>`);
    y += 12;
    const largest = Math.max(...group.bars.map((bar) => bar.value));
    for (const bar of group.bars) {
      const length = Math.max(1, (bar.value / largest) * barArea);
      const style = bar.ours ? 'fill="#2b6cb0"' : 'fill="#e2e8f0" stroke="#4a5568"';
      parts.push(
        `<text x="${labelWidth - 8}" y="${y + 15}" text-anchor="end">${escapeXml(bar.label)}</text>`,
        `<rect x="${labelWidth}" y="${y}" width="${length.toFixed(1)}" height="${barHeight}" ${style}/>`,
        `<text x="${(labelWidth + length + 6).toFixed(1)}" y="${y + 15}">${escapeXml(`${bar.value.toFixed(bar.value < 10 ? 2 : 0)} ${group.unit}`)}</text>`,
      );
      y += barHeight + gap;
    }
    y += 22;
  }
  return [
    `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${y}" font-family="sans-serif" font-size="13">`,
    `<rect width="100%" height="100%" fill="white"/>`,
    `<text x="12" y="24" font-size="16" font-weight="bold">${escapeXml(title)}</text>`,
    `<text x="12" y="42" fill="#4a5568">${escapeXml(note)}</text>`,
    ...parts,
    '</svg>',
    '',
  ].join('\n');
}

module.exports = { barChart };
