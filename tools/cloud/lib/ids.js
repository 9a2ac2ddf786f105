'use strict';
// Record ids and times in the forms the application itself writes.
const crypto = require('node:crypto');

// Milliseconds since the epoch in lower-case hexadecimal, then 13 random hex digits.
function newId() {
  return Date.now().toString(16) + crypto.randomBytes(7).toString('hex').slice(0, 13);
}

function newUuid() {
  return crypto.randomUUID();
}

function pad(n, width = 2) {
  return String(n).padStart(width, '0');
}

// ISO-8601 local time with milliseconds and no zone, as the records keep dates.
function localIso(date = new Date()) {
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}` +
    `T${pad(date.getHours())}:${pad(date.getMinutes())}:${pad(date.getSeconds())}.${pad(date.getMilliseconds(), 3)}`;
}

const UUID_SHAPE = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

module.exports = { newId, newUuid, localIso, UUID_SHAPE };
